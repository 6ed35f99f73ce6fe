//! The one call into the C++ core: its two functions, held so that safe
//! code can only reach functions that keep their contract, and the answer
//! buffer, given back to the core on every path.

/// The core's entries, in the numbering of `core/lib/entry.h`.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Entry {
    /// `#[moorage]`: the arguments, then the item.
    Moorage = 0,
    /// `#[pinned_drop]`: the arguments, then the implementation block.
    PinnedDrop = 1,
    /// The internal derive: the item.
    Derive = 2,
}

/// A buffer the core fills with its answer (`MoorageBuffer` in
/// `core/lib/entry.h`).
#[repr(C)]
pub struct Buffer {
    data: *mut u8,
    len: usize,
}

/// The core's `moorage_expand`: runs one call on a request, fills the
/// answer, returns 0 on success.
pub type ExpandFn = unsafe extern "C" fn(
    entry: u32,
    request: *const u8,
    request_len: usize,
    response: *mut Buffer,
) -> i32;

/// The core's `moorage_free`: gives an answer's buffer back.
pub type FreeFn = unsafe extern "C" fn(data: *mut u8, len: usize);

/// The core's two entry points, as `core/lib/entry.h` declares them.
pub struct Core {
    expand: ExpandFn,
    free: FreeFn,
}

impl Core {
    /// The core made of its two functions.
    ///
    /// # Safety
    ///
    /// `expand` and `free` must be the C++ core's `moorage_expand` and
    /// `moorage_free`, or functions that keep their contract
    /// (`core/lib/entry.h`): `expand` reads the `request_len` bytes at
    /// `request` and nothing else, and returns 0 only with `response`
    /// holding null or a buffer of `len` readable bytes that stays valid
    /// and unchanged until it is handed to `free`, once; `free` takes back
    /// exactly such a buffer. Both must be safe to call from any thread, as
    /// many times as the compiler expands macros.
    pub const unsafe fn new(expand: ExpandFn, free: FreeFn) -> Self {
        Self { expand, free }
    }

    /// Runs one call of `entry` on `request`, which is a request in the
    /// wire format or any other bytes. `None` when the core gives no
    /// answer.
    pub fn answer(&self, entry: Entry, request: &[u8]) -> Option<Answer<'_>> {
        let mut buffer = Buffer {
            data: std::ptr::null_mut(),
            len: 0,
        };
        // SAFETY: `Core::new`'s contract: `expand` only reads the live
        // `request.len()` bytes of `request`, and writes its answer into
        // `buffer`.
        let status =
            unsafe { (self.expand)(entry as u32, request.as_ptr(), request.len(), &mut buffer) };
        let answer = Answer { buffer, core: self };
        (status == 0 && !answer.buffer.data.is_null()).then_some(answer)
    }
}

/// The core's answer to one call, given back to the core when dropped.
pub struct Answer<'a> {
    buffer: Buffer,
    core: &'a Core,
}

impl Answer<'_> {
    /// The answer, in the wire format.
    pub fn bytes(&self) -> &[u8] {
        // SAFETY: only a non-null buffer makes an `Answer` that leaves
        // `Core::answer`, and by `Core::new`'s contract it holds `len` bytes
        // that stay valid until given back, which only `drop` does.
        unsafe { std::slice::from_raw_parts(self.buffer.data, self.buffer.len) }
    }
}

impl Drop for Answer<'_> {
    fn drop(&mut self) {
        if !self.buffer.data.is_null() {
            // SAFETY: the buffer came from the core's `expand` and is given
            // back once.
            unsafe { (self.core.free)(self.buffer.data, self.buffer.len) };
        }
    }
}
