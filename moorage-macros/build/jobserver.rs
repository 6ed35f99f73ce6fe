//! A client of cargo's jobserver (make's protocol), so that the compilers
//! started here share the `-j` limit with everything else cargo runs.
//!
//! Cargo hands a build script its jobserver in `CARGO_MAKEFLAGS`, as
//! `--jobserver-auth=R,W` (a pipe whose ends are inherited file
//! descriptors) or, from a make-style parent, `--jobserver-auth=fifo:PATH`.
//! The script runs on one implicit token; every further compiler needs a
//! byte read from the jobserver, written back when that compiler ends.
//!
//! Tokens are only ever taken without blocking: the script must go on
//! reaping its compilers (and giving their tokens back) while it waits for
//! more, or two builds that each hold a token and wait for a second could
//! stall each other. So the jobserver is opened as a file description of
//! its own with `O_NONBLOCK`, never by changing the inherited descriptors,
//! which other processes share. A fifo is opened by its path; an inherited
//! pipe is reopened through `/dev/fd/N`, which gives a new description on
//! Linux. Where that cannot be had (a pipe elsewhere, Windows' semaphore),
//! the script keeps to cargo's `NUM_JOBS`.

// Plain comparisons and matches where clippy suggests `contains`, `?` or
// `is_none`: each of those is one more generic function compiled into the
// script.
#![allow(
    clippy::manual_range_contains,
    clippy::question_mark,
    clippy::redundant_pattern_matching
)]

use std::fs::File;
use std::mem::{forget, ManuallyDrop};

use crate::flags::{has_at, is_space, slice};

/// Where `CARGO_MAKEFLAGS` says the jobserver is.
pub enum Auth<'a> {
    Fifo(&'a str),
    /// The read and the write end of a pipe, as descriptor numbers.
    Fds(&'a str, &'a str),
}

const OPTIONS: &[&[u8]] = &[b"--jobserver-auth=", b"--jobserver-fds="];

/// Reads the last `--jobserver-auth=` (or the older `--jobserver-fds=`)
/// of make-style flags; make documents that the last one counts.
pub fn parse(makeflags: &str) -> Option<Auth<'_>> {
    let bytes = makeflags.as_bytes();
    let mut value = None;
    let mut start = 0;
    while start < bytes.len() {
        let mut end = start;
        while end < bytes.len() && !is_space(bytes[end]) {
            end += 1;
        }
        let options: &[_] = OPTIONS;
        let mut o = 0;
        while o < options.len() {
            let option = &options[o];
            o += 1;
            if has_at(&bytes[..end], start, option) {
                value = Some((start + option.len(), end));
            }
        }
        start = end + 1;
    }
    let (start, end) = match value {
        Some(range) => range,
        None => return None,
    };
    if has_at(&bytes[..end], start, b"fifo:") {
        let path = slice(makeflags, start + 5, end);
        return if path.is_empty() {
            None
        } else {
            Some(Auth::Fifo(path))
        };
    }
    let mut comma = start;
    while comma < end && bytes[comma] != b',' {
        comma += 1;
    }
    // make passes `-2,-2` to children it does not trust with the jobserver.
    if comma == end || !is_number(&bytes[start..comma]) || !is_number(&bytes[comma + 1..end]) {
        return None;
    }
    Some(Auth::Fds(
        slice(makeflags, start, comma),
        slice(makeflags, comma + 1, end),
    ))
}

fn is_number(text: &[u8]) -> bool {
    let mut digits = 0;
    while digits < text.len() && text[digits] >= b'0' && text[digits] <= b'9' {
        digits += 1;
    }
    digits > 0 && digits == text.len()
}

/// The tokens this script may use beyond its implicit one.
pub struct Jobserver {
    /// The jobserver's read and write ends, when it is usable. Never
    /// closed: the process ends soon, and a `File`'s destructor brings
    /// std's checks of open descriptors along.
    pipe: Option<(ManuallyDrop<File>, ManuallyDrop<File>)>,
    /// The bytes read, to be written back as they came: make gives some of
    /// them a meaning.
    held: Vec<u8>,
    /// Without a jobserver: how many more jobs `NUM_JOBS` allows.
    spare: usize,
}

impl Jobserver {
    pub fn new(makeflags: &str, num_jobs: usize) -> Self {
        Self {
            pipe: match parse(makeflags) {
                Some(auth) => open(auth),
                None => None,
            },
            held: Vec::new(),
            spare: num_jobs.saturating_sub(1),
        }
    }

    /// Takes one more token if one is free now.
    pub fn try_acquire(&mut self) -> bool {
        let read = match &mut self.pipe {
            Some((read, _)) => read,
            None => {
                if self.spare == 0 {
                    return false;
                }
                self.spare -= 1;
                return true;
            }
        };
        let mut byte = [0u8];
        // Empty (would block), closed, or broken: no token now. A read
        // that cannot block is not interrupted by signals either.
        match std::io::Read::read(&mut **read, &mut byte) {
            Ok(1) => {
                self.held.push(byte[0]);
                true
            }
            Ok(_) => false,
            Err(error) => {
                forget(error);
                false
            }
        }
    }

    /// Gives back one token taken with `try_acquire`.
    pub fn release(&mut self) {
        let write = match &mut self.pipe {
            Some((_, write)) => write,
            None => {
                self.spare += 1;
                return;
            }
        };
        if let Some(byte) = self.held.pop() {
            // One byte goes into a pipe whole. A failed write loses the
            // token; nothing here could do better.
            forget(std::io::Write::write(&mut **write, &[byte]));
        }
    }
}

impl Drop for Jobserver {
    /// Tokens still held go back even if the script stops early.
    fn drop(&mut self) {
        while !self.held.is_empty() {
            self.release();
        }
    }
}

#[cfg(unix)]
fn open(auth: Auth<'_>) -> Option<(ManuallyDrop<File>, ManuallyDrop<File>)> {
    use std::fs::OpenOptions;
    use std::os::unix::fs::OpenOptionsExt;

    let nonblocking = match O_NONBLOCK {
        Some(flags) => flags,
        None => return None,
    };
    let (read_path, write_path) = match auth {
        Auth::Fifo(path) => (path, None),
        // Elsewhere `/dev/fd/N` duplicates the inherited description, and
        // a blocking read of it could stall the build.
        Auth::Fds(read, write) if cfg!(any(target_os = "linux", target_os = "android")) => (
            crate::flags::cat(&["/dev/fd/", read]),
            Some(crate::flags::cat(&["/dev/fd/", write])),
        ),
        Auth::Fds(..) => return None,
    };
    let mut options = OpenOptions::new();
    // A fifo is opened once, for both directions.
    options
        .read(true)
        .write(matches!(write_path, None))
        .custom_flags(nonblocking);
    let read = match options.open(read_path) {
        Ok(read) => ManuallyDrop::new(read),
        Err(error) => {
            forget(error);
            return None;
        }
    };
    let write = match write_path {
        Some(path) => OpenOptions::new().write(true).open(path),
        None => read.try_clone(),
    };
    let write = match write {
        Ok(write) => ManuallyDrop::new(write),
        Err(error) => {
            forget(error);
            return None;
        }
    };
    // A number that names some other file is no jobserver.
    if is_fifo(&read) && is_fifo(&write) {
        Some((read, write))
    } else {
        None
    }
}

#[cfg(unix)]
fn is_fifo(file: &File) -> bool {
    use std::os::unix::fs::FileTypeExt;
    match file.metadata() {
        Ok(metadata) => metadata.file_type().is_fifo(),
        Err(error) => {
            forget(error);
            false
        }
    }
}

#[cfg(not(unix))]
fn open(_: Auth<'_>) -> Option<(ManuallyDrop<File>, ManuallyDrop<File>)> {
    None
}

/// `O_NONBLOCK`, which std does not export, for the hosts whose value is
/// known here; elsewhere the script keeps to `NUM_JOBS`.
#[cfg(unix)]
const O_NONBLOCK: Option<i32> = if cfg!(any(target_os = "linux", target_os = "android")) {
    if cfg!(any(
        target_arch = "mips",
        target_arch = "mips64",
        target_arch = "sparc",
        target_arch = "sparc64"
    )) {
        None
    } else {
        Some(0o4000)
    }
} else if cfg!(any(
    target_os = "macos",
    target_os = "ios",
    target_os = "freebsd",
    target_os = "netbsd",
    target_os = "openbsd",
    target_os = "dragonfly"
)) {
    Some(0x4)
} else {
    None
};
