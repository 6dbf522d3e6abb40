// Accent- and case-insensitive text matching for the search fields.

export function foldText(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase();
}

/** True when the query is empty or found in any of the texts. */
export function matchesQuery(query: string, ...texts: string[]): boolean {
  const q = foldText(query.trim());
  return q === '' || texts.some((t) => foldText(t).includes(q));
}
