// The categories a time can carry, and their fixed colours.

export type Category = 'productive' | 'neutral' | 'distracting' | 'personal' | 'ignore';

/** The categories that reports show; ignored time is never drawn or counted. */
export const REPORTED_CATEGORIES = ['productive', 'neutral', 'distracting', 'personal'] as const;
export type ReportedCategory = (typeof REPORTED_CATEGORIES)[number];

export const CATEGORY_COLORS: Record<Category, string> = {
  productive: '#22c55e',
  neutral: '#64748b',
  distracting: '#ef4444',
  personal: '#8b5cf6',
  ignore: '#94a3b8',
};

export function isReportedCategory(value: string): value is ReportedCategory {
  return (REPORTED_CATEGORIES as readonly string[]).includes(value);
}

export type CategorySeconds = Record<ReportedCategory, number>;

export const noCategorySeconds = (): CategorySeconds => ({ productive: 0, neutral: 0, distracting: 0, personal: 0 });
