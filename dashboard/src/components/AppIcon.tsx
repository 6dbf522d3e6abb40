import { useState } from 'react';
import { AppWindow, Globe } from './icons';

interface Props {
  kind: 'app' | 'website';
  name: string;
  hasIcon?: boolean;
}

/** An application's own icon (loaded lazily), else a generic window; a globe for websites. */
export function EntityIcon({ kind, name, hasIcon }: Props) {
  const [broken, setBroken] = useState(false);
  if (kind === 'website') return <Globe className="entity-icon" />;
  if (!hasIcon || broken) return <AppWindow className="entity-icon" />;
  return (
    <img
      className="entity-icon"
      src={`/api/apps/${encodeURIComponent(name)}/icon`}
      loading="lazy"
      alt=""
      width={16}
      height={16}
      onError={() => setBroken(true)}
    />
  );
}
