import type { PimlowCore, Rating } from '../../core';
import { useLanguage } from '../../i18n';
import { badgeClass, ratingTone } from './tones';

export function RatingBadge({ core, rating }: { core: PimlowCore; rating: Rating }) {
  const { t } = useLanguage();
  return <span class={`rating-badge ${badgeClass(ratingTone[rating])}`}>{t(core.ratingTextKey(rating))}</span>;
}
