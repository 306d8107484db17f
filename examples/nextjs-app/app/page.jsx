import HydrationReport from './hydration-report';

// Rendered on the server; the report below runs only once the page's scripts (.next/static)
// have loaded and React has hydrated it.
export default function Home() {
  return (
    <main>
      <h1 style={{ color: '#6a3fc4' }}>Parvane</h1>
      <p>A Next.js application served by its standalone server inside the desktop shell.</p>
      <HydrationReport />
    </main>
  );
}
