import { useState } from 'preact/hooks';
import type { Instrument, Key, OctaveReference, PimlowCore, ReferenceSound, TrainingParameters } from '../../core';
import { useFormat, useLanguage, type TextKey } from '../../i18n';
import { Modal } from '../dialog/Modal';
import { SelectField } from '../field/SelectField';
import './TrainingParametersDialog.css';

const KEYS: Key[] = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'];
// The Key list's last entry: a new key for every exercise. The record keeps the last fixed key.
const RANDOM_KEY = 'random';
const INSTRUMENTS: [Instrument, TextKey][] = [
  ['piano', 'instrumentPiano'],
  ['guitar', 'instrumentGuitar'],
  ['violin', 'instrumentViolin'],
  ['organ', 'instrumentOrgan'],
];
const REFERENCE_SOUNDS: [ReferenceSound, TextKey][] = [
  ['chord', 'referenceSoundChord'],
  ['cadence', 'referenceSoundCadence'],
  ['tonic', 'referenceSoundTonic'],
  ['none', 'referenceSoundNone'],
];
const VOLUMES = [0.5, 0.75, 1, 1.25, 1.5, 1.75, 2];
const OCTAVE_REFERENCES: OctaveReference[] = ['C3', 'C4'];
// One note is the single-note exercise; more make each exercise a melody.
const NOTES_PER_EXERCISE = [1, 2, 3, 4, 5];

export interface TrainingParametersDialogProps {
  core: PimlowCore;
  noteNomenclature: string;
  applied: TrainingParameters;
  onSave(parameters: TrainingParameters): void;
  onClose(): void;
}

// Edits a draft of the applied parameters; only "Save and Exit" hands it back.
export function TrainingParametersDialog({
  core,
  noteNomenclature,
  applied,
  onSave,
  onClose,
}: TrainingParametersDialogProps) {
  const { t } = useLanguage();
  const format = useFormat();
  const [draft, setDraft] = useState<TrainingParameters>(() => ({ ...applied }));
  const edit = (change: Partial<TrainingParameters>) => setDraft((current) => ({ ...current, ...change }));

  return (
    <Modal
      title={t('trainingParameters')}
      onClose={onClose}
      footer={
        <>
          <button type="button" class="btn btn-outline" onClick={onClose}>
            {t('cancel')}
          </button>
          <button
            type="button"
            class="btn btn-primary"
            onClick={() =>
              onSave({
                key: draft.key,
                instrument: draft.instrument,
                chordVolume: draft.chordVolume,
                referenceSound: draft.referenceSound,
                octaveReference: draft.octaveReference,
                playbackScaleOnError: draft.playbackScaleOnError,
                resolveToDo: draft.resolveToDo,
                focusOnWeakNotes: draft.focusOnWeakNotes,
                randomKey: draft.randomKey,
                notesPerExercise: draft.notesPerExercise ?? 1,
              })
            }
          >
            {t('saveAndExit')}
          </button>
        </>
      }
    >
      <div class="parameter-fields">
        <SelectField
          id="parameter-key"
          label={t('keySelection')}
          value={draft.randomKey ? RANDOM_KEY : draft.key}
          options={[
            ...KEYS.map((key) => ({ value: key, label: core.keyLabel(key, noteNomenclature) })),
            { value: RANDOM_KEY, label: t('randomKeyEachExercise') },
          ]}
          onChange={(key) => edit(key === RANDOM_KEY ? { randomKey: true } : { key: key as Key, randomKey: false })}
        />
        <SelectField
          id="parameter-instrument"
          label={t('soundInstrument')}
          value={draft.instrument}
          options={INSTRUMENTS.map(([instrument, text]) => ({ value: instrument, label: t(text) }))}
          onChange={(instrument) => edit({ instrument: instrument as Instrument })}
        />
        <SelectField
          id="parameter-reference"
          label={t('referenceSound')}
          value={draft.referenceSound}
          options={REFERENCE_SOUNDS.map(([sound, text]) => ({ value: sound, label: t(text) }))}
          onChange={(sound) => edit({ referenceSound: sound as ReferenceSound })}
        />
        {draft.referenceSound !== 'none' && (
          <SelectField
            id="parameter-volume"
            label={t('chordVolume')}
            value={String(draft.chordVolume)}
            options={VOLUMES.map((volume) => ({ value: String(volume), label: `${Math.round(volume * 100)}%` }))}
            onChange={(volume) => edit({ chordVolume: Number(volume) })}
            help={t('chordVolumeHelp')}
          />
        )}
        <SelectField
          id="parameter-notes"
          label={t('notesPerExercise')}
          value={String(draft.notesPerExercise ?? 1)}
          options={NOTES_PER_EXERCISE.map((notes) => ({ value: String(notes), label: format.count(notes) }))}
          onChange={(notes) => edit({ notesPerExercise: Number(notes) })}
          help={t('notesPerExerciseHelp')}
        />
        <SelectField
          id="parameter-octave"
          label={t('octaveReference')}
          value={draft.octaveReference}
          options={OCTAVE_REFERENCES.map((reference) => ({ value: reference, label: reference }))}
          onChange={(reference) => edit({ octaveReference: reference as OctaveReference })}
          help={t('octaveReferenceHelp')}
        />
        <SwitchField
          id="parameter-scale"
          label={t('playbackScaleOnError')}
          help={t('playbackScaleOnErrorHelp')}
          checked={draft.playbackScaleOnError}
          onToggle={() => edit({ playbackScaleOnError: !draft.playbackScaleOnError })}
        />
        <SwitchField
          id="parameter-resolve"
          label={t('resolveToDo')}
          help={t('resolveToDoHelp')}
          checked={draft.resolveToDo}
          onToggle={() => edit({ resolveToDo: !draft.resolveToDo })}
        />
        <SwitchField
          id="parameter-focus"
          label={t('focusOnWeakNotes')}
          help={t('focusOnWeakNotesHelp')}
          checked={draft.focusOnWeakNotes}
          onToggle={() => edit({ focusOnWeakNotes: !draft.focusOnWeakNotes })}
        />
      </div>
    </Modal>
  );
}

interface SwitchFieldProps {
  id: string;
  label: string;
  help: string;
  checked: boolean;
  onToggle(): void;
}

// An on/off switch at the right of its label, named by the label and described by its help line.
function SwitchField({ id, label, help, checked, onToggle }: SwitchFieldProps) {
  return (
    <div class="parameter-switch-field">
      <div>
        <span id={`${id}-label`} class="parameter-switch-label">
          {label}
        </span>
        <p id={`${id}-help`} class="field-help">
          {help}
        </p>
      </div>
      <button
        type="button"
        role="switch"
        class="switch"
        aria-checked={checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-help`}
        onClick={onToggle}
      >
        <span class="switch-thumb" />
      </button>
    </div>
  );
}
