import { Check, X } from 'lucide-preact';
import type { MelodyView } from '../../core';
import { useFormat, useLanguage } from '../../i18n';
import { slotWords } from './melodyText';
import './MelodySlots.css';

// The row of places above the note buttons, one per note of the melody: empty, then the degree
// named, marked right or wrong, with the degree asked beside a wrong one once it is known. Each
// place is read as the words it shows followed by its outcome.
export function MelodySlots({ melody }: { melody: MelodyView }) {
  const { t } = useLanguage();
  const format = useFormat();
  return (
    <ol class="melody-slots" aria-label={t('melody')} data-testid="melody-slots">
      {melody.slots.map((slot, i) => {
        const current = melody.place === i;
        const asked = slot.state !== 'right' && slot.solution ? slot.solution.label : null;
        return (
          <li
            key={i}
            class={`melody-slot melody-slot-${slot.state}${current ? ' melody-slot-current' : ''}`}
            aria-current={current ? 'step' : undefined}
          >
            <span class="visually-hidden">{slotWords(slot, format.count(i + 1), t)}</span>
            <span class="melody-slot-number" aria-hidden="true">
              {format.count(i + 1)}
            </span>
            <span class="melody-slot-answer" aria-hidden="true">
              {slot.answer?.label ?? '–'}
              {slot.state === 'right' && <Check size={16} class="melody-slot-mark" />}
              {slot.state === 'wrong' && <X size={16} class="melody-slot-mark" />}
            </span>
            {asked && (
              <span class="melody-slot-solution" aria-hidden="true">
                {asked}
              </span>
            )}
          </li>
        );
      })}
    </ol>
  );
}
