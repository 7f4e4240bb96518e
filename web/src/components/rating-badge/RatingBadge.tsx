import type { PimlowCore, Rating } from '../../core';
import { useLanguage } from '../../i18n';
import './rating-badge.css';

export function RatingBadge({ core, rating }: { core: PimlowCore; rating: Rating }) {
  const { t } = useLanguage();
  return <span class={`rating-badge rating-badge--${rating}`}>{t(core.ratingTextKey(rating))}</span>;
}
