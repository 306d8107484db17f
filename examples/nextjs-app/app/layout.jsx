export const metadata = { title: 'Parvane Next.js sample' };

export default function RootLayout({ children }) {
  return (
    <html lang="en">
      <body style={{ font: '16px/1.5 sans-serif', margin: '3rem', color: '#222', background: '#faf7ff' }}>
        {children}
      </body>
    </html>
  );
}
