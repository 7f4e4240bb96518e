import { afterAll, expect, it } from 'vitest';
import { dueWithOffset } from '../../src/screens/class/SetAssignmentForm';

// The form's local due time goes to the server with the offset that time has in the user's zone,
// summer time included.
const zone = process.env.TZ;
afterAll(() => {
  process.env.TZ = zone;
});

it.each([
  ['Europe/Rome', '2026-03-12T18:00', '2026-03-12T18:00:00+01:00'],
  ['Europe/Rome', '2026-07-12T18:00', '2026-07-12T18:00:00+02:00'],
  ['America/New_York', '2026-01-05T08:30', '2026-01-05T08:30:00-05:00'],
  ['America/New_York', '2026-06-05T08:30', '2026-06-05T08:30:00-04:00'],
  ['Asia/Kolkata', '2026-06-05T08:30', '2026-06-05T08:30:00+05:30'],
  ['America/St_Johns', '2026-01-05T08:30', '2026-01-05T08:30:00-03:30'],
  ['UTC', '2026-01-05T00:00', '2026-01-05T00:00:00+00:00'],
])('in %s, %s is due at %s', (timeZone, local, sent) => {
  process.env.TZ = timeZone;
  expect(dueWithOffset(local)).toBe(sent);
});
