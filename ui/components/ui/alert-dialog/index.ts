// A dialog that asks before something happens; it looks like the other dialogs.
import { AlertDialog } from 'bits-ui';
import Content from './AlertDialogContent.svelte';

const Root = AlertDialog.Root;
const Title = AlertDialog.Title;
const Description = AlertDialog.Description;
const Cancel = AlertDialog.Cancel;
const Action = AlertDialog.Action;

export { Action, Cancel, Content, Description, Root, Title };
