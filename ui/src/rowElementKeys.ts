// Keys of the table's drawn row elements. A row keeps its element while it
// stays drawn; the element of a row that is no longer drawn passes to a row
// coming in, so a new order of the list (a sort, the problem-rows filter)
// updates the drawn elements in place rather than building new ones.
// Elements only pass on in their drawing order, so none has to move (moving
// the element that holds the focus would blur it), and the element holding
// the focus never passes to another row: typing goes on in the row it began
// in, or the focus leaves with that row.

export class RowElementKeys {
  /** Row id to element key, in the order the rows were last drawn. */
  private keys = new Map<string, number>();
  private nextKey = 0;

  /**
   * The element keys for the rows to draw now, given by id in drawing
   * order; `focusedId` is the row holding the focus, if any.
   */
  assign(ids: readonly string[], focusedId: string | null): number[] {
    const drawn = new Set(ids);
    // Each element's place in the last drawing.
    const place = new Map<number, number>();
    const free: number[] = [];
    let at = 0;
    for (const [id, key] of this.keys) {
      place.set(key, at++);
      if (!drawn.has(id) && id !== focusedId) free.push(key);
    }
    // For each row to draw, the place of the next row that stays drawn.
    const nextKept: number[] = new Array(ids.length);
    let kept = Infinity;
    for (let index = ids.length - 1; index >= 0; index--) {
      nextKept[index] = kept;
      const key = this.keys.get(ids[index]);
      if (key !== undefined) kept = place.get(key)!;
    }
    // A row coming in takes the first free element placed after the
    // elements before it and before the next element that stays.
    let lastPlace = -1;
    let nextFree = 0;
    const keys = new Map<string, number>();
    const result = ids.map((id, index) => {
      let key = this.keys.get(id);
      if (key === undefined) {
        while (nextFree < free.length && place.get(free[nextFree])! <= lastPlace) nextFree++;
        key =
          nextFree < free.length && place.get(free[nextFree])! < nextKept[index] ? free[nextFree++] : this.nextKey++;
      }
      lastPlace = Math.max(lastPlace, place.get(key) ?? -1);
      keys.set(id, key);
      return key;
    });
    this.keys = keys;
    return result;
  }
}
