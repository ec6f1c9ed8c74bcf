// Keys for keyboards without a keypad: the HOST:PC pairs of PIXANE_KEYS, given as ?keys= for
// this page, or set with the Key list button and kept in the browser's storage. The web host reads
// the list with the window's code and says whether it took it; a list it refuses leaves the keys
// as they were, with one line naming the pair.
const stored = 'pixane.keys';

// `status(line)`; `tell()` has the web host read the list again.
export function pageKeys(params, program, status, tell) {
  const saved = () => localStorage.getItem(stored);
  let list = params.has('keys') ? params.get('keys') : saved();
  let taken = null;  // the list in effect
  let asked = false;  // a list set with the button, waiting for the host's word
  return {
    // The list the web host is to read (null: none).
    keyList: () => list,
    // The web host has read it: `error` empty when it took it.
    keysRead(error) {
      if (!error) {
        taken = list;
        if (asked) {
          if (list) localStorage.setItem(stored, list);
          else localStorage.removeItem(stored);
          status(list ? `Keys: ${list}` : 'No keys are given as others.');
        }
      } else {
        status(`${program}: ${error}`);
        list = taken;
      }
      asked = false;
    },
    // The Key list button.
    ask() {
      const answer = prompt('HOST:PC pairs (=:KP+,-:KP- steps objects with = and -), or none:', list ?? '');
      if (answer === null) return;
      list = answer.trim() || null;
      asked = true;
      tell();
    },
  };
}
