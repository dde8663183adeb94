// The month grid brings the calendar widget and its date library; a date picker fetches it the
// first time it opens, since My day's composer shows a picker but rarely opens it.
import { lazyModule } from '../lazy/lazy-module';

export const monthCalendar = lazyModule('the calendar', () => import('./MonthCalendar.svelte'));
