import { describe, expect, it } from 'vitest';
import { parseGoalText, readGoalTime } from './goal-text';

describe('parseGoalText', () => {
  it.each([
    ['Read 20 pages every day at 7am', { title: 'Read 20 pages', days: 127, remindAt: '07:00' }],
    ['Drink water 8 times a day', { title: 'Drink water', target: 8 }],
    ['Gym on mon, wed & fri at 18:30', { title: 'Gym', days: 0b10101, remindAt: '18:30' }],
    ['Drink water x1', { title: 'Drink water' }],
    ['Walk 150 times', { title: 'Walk' }],
    ['Stretch on mon and', { title: 'Stretch and', days: 1 }],
    ['Meditate daily', { title: 'Meditate', days: 127 }],
    ['Floss everyday 9pm', { title: 'Floss', days: 127, remindAt: '21:00' }],
    ['Run each day', { title: 'Run', days: 127 }],
    ['Plan weekdays', { title: 'Plan', days: 31 }],
    ['Plan every weekday', { title: 'Plan', days: 31 }],
    ['Hike on weekends', { title: 'Hike', days: 96 }],
    ['Hike weekends', { title: 'Hike', days: 96 }],
    ['Swim every tues and thursday', { title: 'Swim', days: 0b1010 }],
    ['Yoga on Sat Sun', { title: 'Yoga', days: 96 }],
    ['Push-ups 20x', { title: 'Push-ups', target: 20 }],
    ['Push-ups x12 at 12pm', { title: 'Push-ups', target: 12, remindAt: '12:00' }],
    ['Water 3 times per day', { title: 'Water', target: 3 }],
    ['Water 3 time each day', { title: 'Water', target: 3 }],
    ['Water 100 times', { title: 'Water', target: 100 }],
    ['Wake at 12am', { title: 'Wake', remindAt: '00:00' }],
    // later matches win
    ['Read daily on mon', { title: 'Read', days: 1 }],
    // not times: the words stay in the title
    ['Read at noon', { title: 'Read at noon' }],
    ['Read at 25:00', { title: 'Read at 25:00' }],
    ['Read 7 pages', { title: 'Read 7 pages' }],
    ['Call mom on', { title: 'Call mom on' }],
    ['  ', { title: '' }],
  ])('%s', (text, expected) => {
    expect(parseGoalText(text)).toEqual(expected);
  });
});

describe('readGoalTime', () => {
  it.each([
    ['7', false, '07:00'],
    ['7', true, undefined],
    ['7am', true, '07:00'],
    ['12am', true, '00:00'],
    ['12pm', true, '12:00'],
    ['6:30pm', true, '18:30'],
    ['18:30', false, '18:30'],
    ['13pm', true, undefined],
    ['0am', true, undefined],
    ['24', false, undefined],
    ['9:60', false, undefined],
    ['9:5', false, undefined],
    ['noon', false, undefined],
  ])('%s (suffix required: %s) → %s', (word, required, time) => {
    expect(readGoalTime(word, required)).toBe(time);
  });
});
