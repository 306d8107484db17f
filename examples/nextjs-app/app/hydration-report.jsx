'use client';

import { useEffect, useState } from 'react';

// An effect runs only in a hydrated page: its report to the server is the proof that the
// page's scripts were served and ran. It also fetches a file of public/, which the standalone
// server serves only when that folder was shipped beside it.
export default function HydrationReport() {
  const [status, setStatus] = useState('not hydrated');

  useEffect(() => {
    const desktop = window.parvane?.desktop === true;
    setStatus('hydrated, reporting...');
    (async () => {
      let greeting = null;
      try {
        const response = await fetch('/greeting.txt', { cache: 'no-store' });
        greeting = response.ok ? await response.text() : `HTTP ${response.status}`;
      } catch (error) {
        greeting = `fetch failed: ${error}`;
      }
      const response = await fetch('/api/hydrated', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ desktop, greeting, href: location.href }),
      });
      setStatus(`hydrated; desktop: ${desktop ? 'yes' : 'no'}; report: HTTP ${response.status}`);
    })();
  }, []);

  return <p id="status">{status}</p>;
}
