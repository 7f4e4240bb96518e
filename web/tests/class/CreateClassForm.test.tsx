// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiProvider } from '../../src/api/context';
import { RequestError } from '../../src/api/request';
import { LanguageProvider, useLanguage } from '../../src/i18n';
import { CreateClassForm } from '../../src/screens/class/CreateClassForm';
import { coreUnderNode } from '../loadCore';
import { memoryStorage, scriptedApi } from '../frame/scriptedApi';

vi.mock('../../src/core', async (original) => ({
  ...(await original<object>()),
  loadCore: () => coreUnderNode(),
}));

afterEach(cleanup);

// A switch to Italian beside the form, as the header's language menu does it.
function ToItalian() {
  const { setLang } = useLanguage();
  return (
    <button type="button" onClick={() => setLang('it')}>
      to Italian
    </button>
  );
}

function renderForm(lang = 'en') {
  const { api, classes } = scriptedApi({});
  classes.create.mockImplementation(() => Promise.resolve({ id: 7 } as never));
  const created = vi.fn();
  render(
    <ApiProvider api={api}>
      <LanguageProvider storage={memoryStorage({ 'ear-training-ui-lang': lang }).storage}>
        <CreateClassForm idPrefix="test" onCreated={created} />
        <ToItalian />
      </LanguageProvider>
    </ApiProvider>,
  );
  return { classes, created };
}

async function submitName(name: string, label = 'Class name') {
  const field = screen.getByLabelText(label);
  fireEvent.input(field, { target: { value: name } });
  fireEvent.submit(field.closest('form')!);
}

// The server counts a name's characters; a field's maxLength counts UTF-16 units, which an emoji
// outside the first plane takes two of.
describe('the class name form', () => {
  it('counts characters as the server does, and says the rule with the core’s figure', async () => {
    const { classes, created } = renderForm();
    await screen.findByText('1 to 64 characters. The class gets a join code for your students.');

    await submitName('a'.repeat(65));
    const rule = await screen.findByRole('alert');
    expect(rule.textContent).toBe('A class name has 1 to 64 characters, without line breaks or tabs.');
    expect(screen.getByLabelText('Class name').getAttribute('aria-invalid')).toBe('true');
    expect(classes.create).not.toHaveBeenCalled();

    const sixtyFourNotes = '🎵'.repeat(64);
    await submitName(sixtyFourNotes);
    await waitFor(() => expect(classes.create).toHaveBeenCalledWith(sixtyFourNotes));
    await waitFor(() => expect(created).toHaveBeenCalledWith(7));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows a refusal with a code in the language of the moment, with the core’s figure', async () => {
    const { classes } = renderForm();
    await screen.findByText('1 to 64 characters. The class gets a join code for your students.');
    const said = 'Class name must not stack more than 4 accents on a letter';
    const refusal = new RequestError(said, 400, { serverText: said, code: 'serverErrorClassNameMarks' });
    classes.create.mockImplementation(() => Promise.reject(refusal));
    await submitName('Chorus');
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Class name must not stack more than 4 accents on a letter',
    );
    fireEvent.click(screen.getByText('to Italian'));
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe(
        'Il nome della classe non deve sovrapporre più di 4 accenti su una lettera',
      ),
    );
  });

  it('refuses a name of blanks of any width before sending it', async () => {
    const { classes } = renderForm('it');
    await screen.findByText(/^Da 1 a 64 caratteri/);
    await submitName('\u3000\u3000', 'Nome della classe');
    expect((await screen.findByRole('alert')).textContent).toContain('da 1 a 64 caratteri');
    expect(classes.create).not.toHaveBeenCalled();
  });
});
