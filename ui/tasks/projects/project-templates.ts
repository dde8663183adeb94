// The starting points of the "New project" dialog: each template's task lines are
// quick-add lines, read by the create-project action.
import CalendarCheck from '@lucide/svelte/icons/calendar-check';
import CalendarDays from '@lucide/svelte/icons/calendar-days';
import FileText from '@lucide/svelte/icons/file-text';
import Target from '@lucide/svelte/icons/target';
import type { IconComponent } from './icons';
import type { ProjectTemplate } from '../../data/actions';

export interface ProjectTemplateChoice {
  id: string;
  name: string;
  description: string;
  icon: IconComponent;
  /** None for "Blank". */
  content?: ProjectTemplate;
}

export const PROJECT_TEMPLATES: readonly ProjectTemplateChoice[] = [
  { id: 'blank', name: 'Blank', description: 'Start from scratch', icon: FileText },
  {
    id: 'weekly-review',
    name: 'Weekly review',
    description: 'A Friday ritual to close the week',
    icon: CalendarCheck,
    content: {
      tasks: [],
      sections: [
        {
          name: 'Look back',
          tasks: [
            'Clear the Inbox every friday',
            'Review what got done this week',
            'Note what got in the way',
          ],
        },
        {
          name: 'Look ahead',
          tasks: [
            'Pick the 3 most important things for next week',
            'Check the calendar for next week',
            'Schedule focus time',
          ],
        },
      ],
    },
  },
  {
    id: 'goals',
    name: 'Personal goals',
    description: 'Quarterly goals with habits',
    icon: Target,
    content: {
      tasks: [],
      sections: [
        { name: 'Health', tasks: ['Walk 30 minutes every day', 'Book an annual check-up'] },
        { name: 'Learning', tasks: ['Read 20 pages every day', 'Finish one online course'] },
        { name: 'Money', tasks: ['Review spending every month', 'Set up an emergency fund'] },
      ],
    },
  },
  {
    id: 'event',
    name: 'Event planning',
    description: 'From idea to day-of',
    icon: CalendarDays,
    content: {
      tasks: [],
      sections: [
        { name: 'Plan', tasks: ['Set date and budget', 'Draft guest list', 'Book the venue'] },
        {
          name: 'Prepare',
          tasks: ['Send invitations', 'Order food and drinks', 'Plan the schedule'],
        },
        { name: 'Day of', tasks: ['Set up the venue', 'Welcome guests', 'Send thank-you notes'] },
      ],
    },
  },
];

export function templateById(id: string): ProjectTemplateChoice | undefined {
  return PROJECT_TEMPLATES.find((t) => t.id === id);
}

/**
 * The name after choosing a template: an empty name takes the template's, a typed one
 * stays. A name that is still the one filled in by an earlier choice counts as empty.
 */
export function nameAfterChoosing(name: string, templateId: string, filled = ''): string {
  const template = templateById(templateId);
  const typed = name.trim() !== '' && name !== filled;
  if (!template || template.id === 'blank' || typed) return name;
  return template.name;
}
