// Putting the preview on the clipboard. The asynchronous clipboard is missing or refused in
// some web views (the desktop window's own scheme among them), so a refusal falls back to
// the selection copy of a hidden text field before the studio gives up.

export async function copyText(text: string): Promise<void> {
  try {
    if (!navigator.clipboard) throw new Error('no clipboard');
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    if (!copyBySelection(text)) throw new Error('copy refused');
  }
}

function copyBySelection(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.appendChild(field);
  try {
    field.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}
