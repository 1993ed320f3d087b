// The display time zone, the reading and formatting of platform times, the board's date
// ranges, the mainstream leagues and the shared number formats.

export * from './zone-choices';
export { isValidZone } from './zone-name';
export * from './display-zone';
export * from './parse-time';
export * from './format-time';
export * from './date-range';
export * from './leagues';
export * from './number-format';
