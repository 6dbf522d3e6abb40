// The export menu of a report view. Its three report formats arrive with the
// report writers; until then the menu lists them without offering them.
import { useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, Download } from './icons';

const FORMATS = ['pdf', 'csv', 'xlsx'] as const;

export function ExportMenu() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const menuId = useId();

  useEffect(() => {
    if (!open) return;
    const close = (event: Event) => {
      if (event instanceof KeyboardEvent ? event.key === 'Escape' : !root.current?.contains(event.target as Node)) {
        setOpen(false);
      }
    };
    document.addEventListener('pointerdown', close);
    document.addEventListener('keydown', close);
    return () => {
      document.removeEventListener('pointerdown', close);
      document.removeEventListener('keydown', close);
    };
  }, [open]);

  return (
    <div className="menu" ref={root} data-tour="export">
      <button
        type="button"
        className="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen(!open)}
      >
        <Download />
        {t('export.menu')}
        <ChevronDown />
      </button>
      {open && (
        <ul className="menu-list" role="menu" id={menuId}>
          {FORMATS.map((format) => (
            <li key={format} role="none">
              <button type="button" role="menuitem" disabled>
                {t(`export.${format}`)}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
