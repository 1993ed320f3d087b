// Pictures of a screen for docs/screenshots and the layout check that goes with them: no two
// pieces of text or controls covering each other, no text cut off and, when asked, nothing
// reaching past the right edge of the checked view. The pictures go to
// GSCOPE_SCREENSHOT_DIR when set, else beside the other test results.

import path from 'node:path';
import { test, type Page } from '@playwright/test';

export async function picture(page: Page, name: string): Promise<void> {
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  const file = `${name}.png`;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

export interface LayoutCheck {
  /** Also report pieces reaching past the right edge of the element `selector` names. */
  overflow?: boolean;
}

/**
 * Every visible piece of text or control under `selector` that covers a piece it does not
 * contain, or whose text does not fit its box; empty when the layout is sound.
 */
export function layoutFaults(page: Page, selector: string, check: LayoutCheck = {}): Promise<string[]> {
  return page.evaluate(({ selector, overflow }) => {
    const pieces = [...document.querySelectorAll<HTMLElement>(`${selector} *`)].filter((el) => {
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || getComputedStyle(el).visibility === 'hidden') return false;
      const control = el.matches('button, input, select, textarea, img');
      const ownText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '');
      return control || ownText;
    });
    const name = (el: HTMLElement) => `${el.tagName.toLowerCase()}「${(el.textContent || el.getAttribute('name') || '').trim().slice(0, 20)}」`;
    const faults: string[] = [];
    const view = document.querySelector(selector)?.getBoundingClientRect();
    for (const el of pieces) {
      if (overflow && view && el.getBoundingClientRect().right > view.right + 1) faults.push(`${name(el)} overflows the view`);
      const cut = el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== 'visible';
      // An ellipsis is a chosen way to end a long name, not a cut.
      if (cut && getComputedStyle(el).textOverflow !== 'ellipsis') faults.push(`${name(el)} is cut off`);
    }
    pieces.forEach((a, i) => {
      const ra = a.getBoundingClientRect();
      for (const b of pieces.slice(i + 1)) {
        if (a.contains(b) || b.contains(a)) continue;
        const rb = b.getBoundingClientRect();
        const overlap =
          Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left) > 1 &&
          Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top) > 1;
        if (overlap) faults.push(`${name(a)} covers ${name(b)}`);
      }
    });
    return faults;
  }, { selector, overflow: check.overflow === true });
}
