import type { PimlowCore } from '../../core';

// The recent list's date in local time; a stored text that is not a date is shown as it stands.
export function recentDate(core: PimlowCore, createdAt: string): string {
  const date = new Date(createdAt);
  if (createdAt === '' || Number.isNaN(date.getTime())) return createdAt;
  return core.formatMonthDayTime(date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes());
}
