// Placeholder until the WebKitGTK backend lands.
