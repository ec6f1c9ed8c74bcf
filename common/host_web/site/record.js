// Recording a session (?record=1, or the Record button, which opens the page again that way: a
// recording starts with the program). The web host writes it as the window's PIXANE_RECORD does,
// a script for the headless host, and hands it over when Stop is pressed or the program ends; it
// is offered as a download.
import { download, numbered } from './files_panel.js';

// `button` the Record control; `stop()` has the web host end the recording.
export function recorder(params, program, button, stop) {
  let recording = params.get('record') === '1';
  const label = () => { button.textContent = recording ? 'Stop recording' : 'Record'; };
  label();
  button.onclick = () => {
    if (recording) {
      stop();
      return;
    }
    // The page asks first, as at any leaving, when the editor holds unsaved work.
    const url = new URL(location.href);
    url.searchParams.set('record', '1');
    location.assign(url);
  };
  return {
    get recording() { return recording; },
    recorded(bytes) {
      download(new Blob([bytes], { type: 'text/plain' }), numbered(program, 'recordings', 'script'));
      recording = false;
      label();
      // A reload is not to record again.
      const url = new URL(location.href);
      url.searchParams.delete('record');
      history.replaceState(history.state, '', url);
    },
  };
}
