// The app's one confirmation dialog: a title, a description, a confirm label and a
// destructive style; it answers yes or no.
export interface ConfirmRequest {
  title: string;
  description: string;
  confirmLabel: string;
  destructive: boolean;
}

export class ConfirmState {
  request = $state<ConfirmRequest | null>(null);
  private resolve: ((answer: boolean) => void) | undefined;

  ask(
    title: string,
    description: string,
    confirmLabel = 'Confirm',
    destructive = false,
  ): Promise<boolean> {
    this.answer(false);
    this.request = { title, description, confirmLabel, destructive };
    return new Promise((resolve) => {
      this.resolve = resolve;
    });
  }

  answer(yes: boolean): void {
    const resolve = this.resolve;
    this.resolve = undefined;
    this.request = null;
    resolve?.(yes);
  }
}
