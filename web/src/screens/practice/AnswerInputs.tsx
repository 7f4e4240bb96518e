import { Mic, MicOff, Piano } from 'lucide-preact';
import type { PimlowCore, SessionEvent, SessionView } from '../../core';
import { useLanguage, type TextKey } from '../../i18n';
import type { MicrophoneFailure } from '../../runtime/microphone';
import { useMicrophone } from './useMicrophone';
import { useMidiKeyboards, type MidiProblem } from './useMidiKeyboards';
import './AnswerInputs.css';

const FAILURE_TEXT: Record<MicrophoneFailure, TextKey> = {
  denied: 'microphoneDenied',
  missing: 'microphoneMissing',
  failed: 'microphoneFailed',
};

const MIDI_PROBLEM_TEXT: Record<Exclude<MidiProblem, null>, TextKey> = {
  noKeyboard: 'midiNoKeyboard',
  refused: 'midiDenied',
  unsupported: 'midiUnsupported',
  noSequencer: 'midiNoSequencer',
};

// The meter's range: the listener takes nothing below -60 dBFS.
const QUIETEST_DB = -60;

interface Props {
  core: PimlowCore;
  view: SessionView;
  dispatch(event: SessionEvent): void;
}

// Beside the note buttons: the microphone's toggle with what it hears, and the MIDI keyboards.
export function AnswerInputs({ core, view, dispatch }: Props) {
  const { t } = useLanguage();
  const microphone = useMicrophone(core, dispatch);
  const midi = useMidiKeyboards(dispatch);
  const frame = microphone.frame;
  const heard =
    frame?.midi != null
      ? core.pitchLabel(frame.midi, view.trainingParameters.key, view.mode, view.noteNomenclature)
      : '—';

  return (
    <div class="answer-inputs">
      <div class="answer-input-controls">
        <button
          type="button"
          class="btn btn-outline sing-toggle"
          aria-pressed={microphone.on}
          aria-describedby={microphone.failure ? 'microphone-failure' : undefined}
          onClick={microphone.toggle}
        >
          {microphone.on ? <Mic size={18} aria-hidden="true" /> : <MicOff size={18} aria-hidden="true" />}
          {t('singTheAnswer')}
        </button>
        {midi.inputs.length === 0 && midi.access !== 'off' && (
          <button
            type="button"
            class="btn btn-outline"
            aria-describedby={midi.problem ? 'midi-problem' : undefined}
            onClick={midi.connect}
          >
            <Piano size={18} aria-hidden="true" />
            {t('useMidiKeyboard')}
          </button>
        )}
      </div>
      {microphone.on && (
        <div class="microphone-hears">
          <meter
            class="microphone-level"
            min={QUIETEST_DB}
            max={0}
            value={Math.max(QUIETEST_DB, frame?.levelDb ?? QUIETEST_DB)}
            aria-label={t('microphoneLevel')}
          />
          <span class="microphone-note">
            {t('microphoneHears')}: <span data-testid="heard-note">{heard}</span>
          </span>
        </div>
      )}
      {microphone.failure && (
        <p id="microphone-failure" class="answer-input-problem" role="alert">
          {t(FAILURE_TEXT[microphone.failure])}
        </p>
      )}
      {midi.inputs.length > 0 && (
        <p class="midi-status" role="status">
          <Piano size={16} aria-hidden="true" />
          <span>
            {t('midiKeyboard')}: {midi.inputs.join(', ')}
          </span>
        </p>
      )}
      {midi.problem && (
        <p id="midi-problem" class="answer-input-problem" role="alert">
          {t(MIDI_PROBLEM_TEXT[midi.problem])}
        </p>
      )}
    </div>
  );
}
