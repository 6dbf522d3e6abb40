// Runs one request at a time. A routine refresh (a poll) is skipped while one
// is in flight; a refresh that something changed calls for (another view, an
// edit) runs once the one in flight has ended, so its answer is never lost
// and requests never overlap.

export class SingleFlight {
  private running = false;
  private queued = false;

  constructor(private readonly task: () => Promise<void>) {}

  get busy(): boolean {
    return this.running;
  }

  /** `urgent`: wait for the request in flight instead of skipping. */
  async run(urgent = false): Promise<void> {
    if (this.running) {
      if (urgent) this.queued = true;
      return;
    }
    this.running = true;
    try {
      await this.task();
    } finally {
      this.running = false;
    }
    if (this.queued) {
      this.queued = false;
      await this.run();
    }
  }
}
