// What the row of a melody's slots and its staff say in words: each place as a screen reader hears
// it (the words it shows, then its outcome), what the live region announces after each answer,
// and the staff's text alternative.
import type { MelodySlot, MelodyStaff, SessionView } from '../../core';
import { fillPlaceholders, type TextKey } from '../../i18n';

type Translate = (key: TextKey) => string;

// "Note 2: Do, wrong, it was Mi". `place` is the place's number, already written in the language.
export function slotWords(slot: MelodySlot, place: string, t: Translate): string {
  const named =
    slot.state === 'empty'
      ? t('melodySlotEmpty')
      : `${slot.answer?.label ?? ''}, ${t(slot.state === 'right' ? 'melodySlotRight' : 'melodySlotWrong')}`;
  const asked =
    slot.solution && slot.state !== 'right'
      ? `, ${fillPlaceholders(t('melodySlotItWas'), { note: slot.solution.label })}`
      : '';
  return `${fillPlaceholders(t('melodySlotPlace'), { place })}: ${named}${asked}`;
}

// The notes of a finished melody with their intervals from Do: "Sol (Perfect 5th), Mi (Major 3rd)".
export function melodyLine(staff: MelodyStaff, t: Translate): string {
  return staff.notes.map((note) => `${note.label} (${t(note.nameKey as TextKey)})`).join(', ');
}

export function melodyStaffDescription(staff: MelodyStaff, t: Translate): string {
  return fillPlaceholders(t('melodyStaffDescription'), {
    tonic: staff.tonicLabel,
    notes: staff.notes.map((note) => note.label).join(', '),
  });
}

// The live region's text while a melody is answered and once it is finished: the place just
// answered (or the one to try again), then, at the end, the outcome and the melody's notes. Empty
// when nothing has been answered yet.
export function melodyAnnouncement(view: SessionView, t: Translate, place: (n: number) => string): string {
  const melody = view.melody;
  if (!melody) return '';
  const slots = melody.slots;
  if (view.state === 'awaitingAnswer') {
    if (melody.place === null) return '';
    if (view.showRetryMessage) {
      const open = slots[melody.place]!;
      return `${slotWords(open, place(melody.place + 1), t)}. ${t('incorrectTryAgain')}`;
    }
    if (melody.place === 0) return '';
    return `${slotWords(slots[melody.place - 1]!, place(melody.place), t)}.`;
  }
  if (view.state !== 'finished') return '';
  const last = slots.length - 1;
  const parts: string[] = [];
  // Finished by an answer: the last place was named just now.
  if (slots[last]?.answer) parts.push(`${slotWords(slots[last], place(last + 1), t)}.`);
  if (view.correctMark) parts.push(t('correctAnswerFeedback'));
  else if (view.showScaleBlock) parts.push(t('melodyIncorrect'));
  if (view.timedOut) parts.push(t('timeRanOut'));
  if (melody.staff) parts.push(`${t('melody')}: ${melodyLine(melody.staff, t)}`);
  return parts.join(' ');
}
