// Bytes gathered from many small pieces into one buffer that is used again
// and again, so that passing a long text on in pieces leaves no garbage of
// its own behind (no array per piece for the collector to find).

export class ByteStage {
  private buffer: Uint8Array<ArrayBuffer>;
  private used = 0;

  constructor(initialBytes: number) {
    this.buffer = new Uint8Array(initialBytes);
  }

  /** The number of bytes gathered since the last take. */
  get size(): number {
    return this.used;
  }

  /** Copies `bytes` in after the ones before; the room grows when they do not fit. */
  append(bytes: Uint8Array): void {
    const needed = this.used + bytes.length;
    if (needed > this.buffer.length) {
      const larger = new Uint8Array(Math.max(needed, this.buffer.length * 2));
      larger.set(this.buffer.subarray(0, this.used));
      this.buffer = larger;
    }
    this.buffer.set(bytes, this.used);
    this.used = needed;
  }

  /** The bytes gathered, valid only until the next append; the stage is empty again. */
  take(): Uint8Array<ArrayBuffer> {
    const bytes = this.buffer.subarray(0, this.used);
    this.used = 0;
    return bytes;
  }
}
