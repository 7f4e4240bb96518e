import { useLayoutEffect, useRef } from 'preact/hooks';
import './field.css';

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectFieldProps {
  id: string;
  label: string;
  value: string;
  options: readonly SelectOption[];
  onChange(value: string): void;
  help?: string;
}

// A labelled choice list with an optional help line under it. A value that is none of the options
// (a stored volume outside the offered list) leaves no entry chosen.
export function SelectField({ id, label, value, options, onChange, help }: SelectFieldProps) {
  const list = useRef<HTMLSelectElement>(null);
  useLayoutEffect(() => {
    if (list.current && !options.some((option) => option.value === value)) list.current.selectedIndex = -1;
  });
  const helpId = help ? `${id}-help` : undefined;
  return (
    <div class="field">
      <label class="field-label" for={id}>
        {label}
      </label>
      <select
        id={id}
        ref={list}
        class="field-input"
        value={value}
        aria-describedby={helpId}
        onChange={(event) => onChange(event.currentTarget.value)}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
      {help && (
        <p id={helpId} class="field-help">
          {help}
        </p>
      )}
    </div>
  );
}
