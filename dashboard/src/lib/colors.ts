// Colours of chart entities: an entity's own colour wins, otherwise the
// palette slot of its position in its list.

export const PALETTE: readonly string[] = [
  '#0a84ff', '#f97316', '#22c55e', '#ec4899', '#facc15', '#8b5cf6', '#14b8a6', '#ef4444',
  '#4d7c0f', '#0e7490', '#4338ca', '#a21caf', '#64d2ff', '#d946ef', '#be185d', '#b45309',
  '#0d9488', '#0ea5e9', '#ff9f0a', '#16a34a', '#ca8a04', '#7e22ce', '#0284c7', '#2563eb',
];

export const UNTAGGED_COLOR = '#717171';

export function paletteColor(position: number): string {
  return PALETTE[((position % PALETTE.length) + PALETTE.length) % PALETTE.length];
}

export function entityColor(own: string | undefined | null, position: number): string {
  return own ? own : paletteColor(position);
}
