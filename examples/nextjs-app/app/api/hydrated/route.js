import { appendFile } from 'node:fs/promises';
import path from 'node:path';

// The page's report, one JSON line appended to hydration.jsonl in the data folder the desktop
// shell gives its server: whoever started the shell reads there what the page saw.
export async function POST(request) {
  const folder = process.env.PARVANE_USER_DATA_DIR;
  if (!folder) {
    return Response.json({ error: 'PARVANE_USER_DATA_DIR is not set: not started by the desktop shell' }, { status: 500 });
  }
  let seen;
  try {
    seen = await request.json();
  } catch {
    return Response.json({ error: 'the body is not JSON' }, { status: 400 });
  }
  const record = {
    at: new Date().toISOString(),
    desktop: seen.desktop === true,
    greeting: typeof seen.greeting === 'string' ? seen.greeting : null,
    href: typeof seen.href === 'string' ? seen.href : null,
    pid: process.pid,
  };
  await appendFile(path.join(folder, 'hydration.jsonl'), JSON.stringify(record) + '\n');
  return new Response(null, { status: 204 });
}
