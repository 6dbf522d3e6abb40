// A row of tabs with the keyboard model of a tab list: arrow keys, Home and
// End move between tabs and select them.
import { useRef, type KeyboardEvent, type ReactNode } from 'react';

export interface TabItem<T extends string> {
  id: T;
  label: ReactNode;
  /** Marks the element for the welcome tour. */
  tourTarget?: string;
}

interface Props<T extends string> {
  items: readonly TabItem<T>[];
  selected: T;
  onSelect(id: T): void;
  label: string;
  /** Prefix of the tab and panel element ids. */
  idPrefix: string;
  className?: string;
  tourTarget?: string;
}

export const tabId = (prefix: string, id: string) => `${prefix}-tab-${id}`;
export const panelId = (prefix: string, id: string) => `${prefix}-panel-${id}`;

export function TabBar<T extends string>({ items, selected, onSelect, label, idPrefix, className, tourTarget }: Props<T>) {
  const refs = useRef(new Map<T, HTMLButtonElement>());

  function onKeyDown(event: KeyboardEvent) {
    const index = items.findIndex((i) => i.id === selected);
    let next: number;
    switch (event.key) {
      case 'ArrowRight':
        next = (index + 1) % items.length;
        break;
      case 'ArrowLeft':
        next = (index - 1 + items.length) % items.length;
        break;
      case 'Home':
        next = 0;
        break;
      case 'End':
        next = items.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    const id = items[next].id;
    onSelect(id);
    refs.current.get(id)?.focus();
  }

  return (
    <div role="tablist" aria-label={label} className={className} onKeyDown={onKeyDown} data-tour={tourTarget}>
      {items.map((item) => (
        <button
          key={item.id}
          ref={(el) => {
            if (el) refs.current.set(item.id, el);
            else refs.current.delete(item.id);
          }}
          type="button"
          role="tab"
          id={tabId(idPrefix, item.id)}
          aria-selected={item.id === selected}
          aria-controls={item.id === selected ? panelId(idPrefix, item.id) : undefined}
          tabIndex={item.id === selected ? 0 : -1}
          data-tour={item.tourTarget}
          onClick={() => onSelect(item.id)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}
