// A side panel: a dialog that fills the window's height at its right edge.
import { Dialog } from 'bits-ui';
import CloseButton from '../dialog/DialogCloseButton.svelte';
import Content from './SheetContent.svelte';

const Root = Dialog.Root;
const Close = Dialog.Close;
const Title = Dialog.Title;
const Description = Dialog.Description;

export { Close, CloseButton, Content, Description, Root, Title };
