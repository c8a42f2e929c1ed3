// The page's player on its own, in Node: which changes it applies for each
// jump, on a canvas that only notes its calls. Prints "ok" or the first
// case that went wrong, and exits 1 on a failure.
"use strict";
const fs = require("fs");
const vm = require("vm");

const applied = [];
const canvas = {
  getContext: () => ({
    drawImage: (picture, fromX, fromY, w, h, x, y) => applied.push([picture.frame, x, y, w, h, fromX, fromY]),
  }),
};
const context = { canvas };
vm.createContext(context);
vm.runInContext(fs.readFileSync(process.argv[2], "utf8") + "\nthis.ReplayPlayer = ReplayPlayer;", context);

// 30 frames, a key every 10; frames 4 and 13 unchanged; frame 7 two regions.
const changes = [];
for (let i = 0; i < 30; ++i)
  changes.push(i === 4 || i === 13 ? null : { key: i % 10 === 0, regions: i === 7 ? [0, 0, 2, 2, 0, 0, 5, 5, 1, 1, 2, 0] : [i, 0, 1, 1, 0, 0] });
const player = new context.ReplayPlayer(canvas, changes, 10, i => Promise.resolve({ frame: i }));
const framesOf = () => applied.splice(0).map(call => call[0]);

async function main() {
  const cases = [
    [5, [0, 1, 2, 3, 5], "from the first key frame"],
    [8, [6, 7, 7, 8], "forward from the frame shown, both of frame 7's regions"],
    [8, [], "the frame shown again: nothing"],
    [3, [0, 1, 2, 3], "backward: from the key frame"],
    [25, [20, 21, 22, 23, 24, 25], "a jump past a key frame starts at it"],
    [14, [10, 11, 12, 14], "backward into another ten"],
    [29, [20, 21, 22, 23, 24, 25, 26, 27, 28, 29], "the last frame"],
  ];
  for (const [target, want, what] of cases) {
    const drawn = await player.show(target);
    const got = framesOf();
    if (!drawn || drawn.index !== target || JSON.stringify(got) !== JSON.stringify(want)) {
      console.log(`show(${target}), ${what}: applied ${JSON.stringify(got)}, wanted ${JSON.stringify(want)}`);
      process.exit(1);
    }
  }
  // Frame 7's second region lands where it says, from where it says.
  await player.show(6);
  applied.length = 0;
  await player.show(7);
  if (JSON.stringify(applied[1]) !== JSON.stringify([7, 5, 5, 1, 1, 2, 0])) {
    console.log("frame 7's second region: " + JSON.stringify(applied[1]));
    process.exit(1);
  }
  // Two jumps at once: only the later draws, and from where the canvas is.
  applied.length = 0;
  const first = player.show(9), second = player.show(2);
  const results = [await first, await second];
  const got = framesOf();
  if (results[0] !== null || !results[1] || JSON.stringify(got) !== JSON.stringify([0, 1, 2])) {
    console.log("two jumps at once: " + JSON.stringify(results) + ", applied " + JSON.stringify(got));
    process.exit(1);
  }
  console.log("ok");
}
main();
