// Where users reach the people behind Vantle.
export const SUPPORT_PAGE = 'https://vantle.app/support';
export const SUPPORT_EMAIL = 'support@vantle.app';
