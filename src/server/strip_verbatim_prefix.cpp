// Placeholder until the server launch lands.
