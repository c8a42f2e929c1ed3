// Plays a recording on a canvas, frame by frame, from what changed (with
// regionsBlit, which the page loads in the same file before this). A
// change is null (nothing changed) or {key, regions}; a key change covers
// the whole panel. `changes` holds one per frame, a key change every
// `keyEvery` frames, and `picture(i)` is a promise of frame i's decoded
// picture. Going forward applies the changes since the frame shown; any
// other jump starts at the key frame before the target.
class ReplayPlayer {
  constructor(canvas, changes, keyEvery, picture) {
    this.context = canvas.getContext("2d", { alpha: false });
    this.context.imageSmoothingEnabled = false;
    this.changes = changes;
    this.keyEvery = Math.max(1, keyEvery);
    this.picture = picture;
    this.shown = -1;
    this.ticket = 0;
  }
  // Resolves to {index} once frame `target` is on the canvas, or to null
  // when a later call took its place first.
  async show(target) {
    const ticket = ++this.ticket;
    const key = target - target % this.keyEvery;
    const from = this.shown >= key && this.shown <= target ? this.shown + 1 : key;
    const steps = [];
    for (let i = from; i <= target; ++i) if (this.changes[i]) steps.push(i);
    const pictures = await Promise.all(steps.map(i => this.picture(i)));
    if (ticket !== this.ticket) return null;
    steps.forEach((i, n) => regionsBlit(this.context, pictures[n], this.changes[i].regions));
    this.shown = target;
    return { index: target };
  }
}
