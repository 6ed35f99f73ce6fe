//! The core's static library, written here rather than by an archiver:
//! the archive GNU `ar crsD` makes of ELF objects, byte for byte. `ar`
//! costs a process after the last compile, and GNU `ar` loads every linker
//! plugin installed (LLVM's among them) to build its index; this is a
//! copy of the objects behind a few headers.
//!
//! The format is System V's, as GNU writes it: `!<arch>\n`; the index (a
//! member named `/`: the number of symbols, the offset of the member that
//! defines each, big-endian, then their names); the long names (`//`: each
//! name of 16 bytes or more, ended by `/\n`, which the member's header
//! names as `/<offset>`); then the members, each behind a 60-byte header
//! and padded to an even length with `\n`. The headers are `D`'s: time,
//! owner and group 0, mode 644, so that the library is the same from build
//! to build.
//!
//! The index holds what `ar` puts there: each object's global, weak and
//! unique symbols that it defines, in the order of its symbol table. An
//! object that is not ELF, or whose symbols only a compiler's plugin knows
//! (GCC's LTO objects), gives `None`: then the archiver runs, as it does
//! whenever `AR` names one.

// Plain comparisons where clippy suggests ranges: each of those is one
// more generic function compiled into the script.
#![allow(clippy::manual_range_contains)]

use std::mem::ManuallyDrop;

use crate::flags::has_at;

/// Bytes that are never dropped (see `build.rs`).
type Bytes = ManuallyDrop<Vec<u8>>;

/// The archive of `objects`, named by `names` (file names without folder),
/// or `None` when one of them is not an ELF object this can index, or the
/// archive would be too large for a 32-bit index.
pub fn gnu(names: &[&str], objects: &[&[u8]]) -> Option<&'static [u8]> {
    // The index's names, and the member of each symbol (four bytes each,
    // made offsets below).
    let mut symbols: Bytes = ManuallyDrop::new(Vec::new());
    let mut members: Bytes = ManuallyDrop::new(Vec::new());
    let mut long_names = 0;
    let mut i = 0;
    while i < objects.len() {
        if !elf_symbols(objects[i], i, &mut symbols, &mut members) {
            return None;
        }
        if names[i].len() > 15 {
            long_names += names[i].len() + 2;
        }
        i += 1;
    }
    let mut index_size = 4 + members.len() + symbols.len();
    index_size += index_size & 1;
    long_names += long_names & 1;
    let mut first = 8 + 60 + index_size;
    if long_names > 0 {
        first += 60 + long_names;
    }
    let mut size = first;
    let mut i = 0;
    while i < objects.len() {
        size += 60 + objects[i].len() + (objects[i].len() & 1);
        i += 1;
    }
    if size > u32::MAX as usize {
        return None;
    }

    let mut out: Bytes = ManuallyDrop::new(Vec::new());
    out.reserve(size);
    out.extend_from_slice(b"!<arch>\n");
    header(&mut out, b"/", b"0", b"0", index_size);
    number(&mut out, members.len() / 4);
    // Members come in order: each symbol's is at or after the last one's.
    let mut member = 0;
    let mut at = first;
    let mut i = 0;
    while i < members.len() {
        let symbol_member = read(&members, i, 4, true);
        while member < symbol_member {
            at += 60 + objects[member].len() + (objects[member].len() & 1);
            member += 1;
        }
        number(&mut out, at);
        i += 4;
    }
    out.extend_from_slice(&symbols);
    if out.len() & 1 == 1 {
        out.push(0);
    }
    if long_names > 0 {
        header(&mut out, b"//", b"", b"", long_names);
        let mut i = 0;
        while i < names.len() {
            if names[i].len() > 15 {
                out.extend_from_slice(names[i].as_bytes());
                out.extend_from_slice(b"/\n");
            }
            i += 1;
        }
        if out.len() & 1 == 1 {
            out.push(b'\n');
        }
    }
    let mut long_at = 0;
    let mut i = 0;
    while i < objects.len() {
        let name = names[i].as_bytes();
        let start = out.len();
        if name.len() > 15 {
            out.push(b'/');
            decimal(&mut out, long_at);
            long_at += name.len() + 2;
        } else {
            out.extend_from_slice(name);
            out.push(b'/');
        }
        pad(&mut out, start, 16);
        fields(&mut out, b"0", b"644", objects[i].len());
        out.extend_from_slice(objects[i]);
        if objects[i].len() & 1 == 1 {
            out.push(b'\n');
        }
        i += 1;
    }
    Some(ManuallyDrop::into_inner(out).leak())
}

/// A member's header: its name, then `fields`.
fn header(out: &mut Bytes, name: &[u8], id: &[u8], mode: &[u8], size: usize) {
    let start = out.len();
    out.extend_from_slice(name);
    pad(out, start, 16);
    fields(out, id, mode, size);
}

/// The rest of a header: time 0, owner and group `id`, `mode`, the size;
/// the long names' header leaves all but the size blank.
fn fields(out: &mut Bytes, id: &[u8], mode: &[u8], size: usize) {
    let widths = [12, 6, 6];
    let mut i = 0;
    while i < 3 {
        let start = out.len();
        out.extend_from_slice(id);
        pad(out, start, widths[i]);
        i += 1;
    }
    let start = out.len();
    out.extend_from_slice(mode);
    pad(out, start, 8);
    let start = out.len();
    decimal(out, size);
    pad(out, start, 10);
    out.extend_from_slice(b"`\n");
}

/// Spaces after what was written from `start` on, to `width` bytes.
fn pad(out: &mut Bytes, start: usize, width: usize) {
    while out.len() < start + width {
        out.push(b' ');
    }
}

fn decimal(out: &mut Bytes, value: usize) {
    if value >= 10 {
        decimal(out, value / 10);
    }
    out.push(b'0' + (value % 10) as u8);
}

/// `value` as four big-endian bytes.
fn number(out: &mut Bytes, value: usize) {
    let mut shift = 32;
    while shift > 0 {
        shift -= 8;
        out.push((value >> shift) as u8);
    }
}

/// Appends the names (each ended by a NUL) of the symbols of a relocatable
/// ELF object that go into the index, and for each the object's number
/// (`number`) to `members`: those bound globally, weakly or uniquely, and
/// defined (in a section, absolute or common). False if `object` is no
/// such object, or holds GCC's LTO bytecode.
fn elf_symbols(object: &[u8], member: usize, names: &mut Bytes, members: &mut Bytes) -> bool {
    if !has_at(object, 0, b"\x7fELF") || object.len() < 64 {
        return false;
    }
    let wide = object[4] == 2;
    let big = object[5] == 2;
    if (!wide && object[4] != 1) || (!big && object[5] != 1) || read(object, 16, 2, big) != 1 {
        return false;
    }
    // The section headers: where they are, their size and number, and
    // the index of their names (past 0xff00 sections, the first header
    // holds these two), then where each field of one is.
    let word = if wide { 8 } else { 4 };
    let fields = if wide { 0x3a } else { 0x2e };
    let sections = read(object, if wide { 0x28 } else { 0x20 }, word, big);
    let entry = read(object, fields, 2, big);
    let mut count = read(object, fields + 2, 2, big);
    let mut section_names = read(object, fields + 4, 2, big);
    let (offset, size, link, entries) = if wide {
        (24, 32, 40, 56)
    } else {
        (16, 20, 24, 36)
    };
    if sections == 0 {
        return true;
    }
    if sections > object.len() {
        return false;
    }
    if count == 0 {
        count = read(object, sections + size, word, big);
    }
    if section_names == 0xffff {
        section_names = read(object, sections + link, 4, big);
    }
    if entry < (if wide { 64 } else { 40 })
        || count > object.len() / entry
        || sections > object.len() - count * entry
    {
        return false;
    }
    let header = |index: usize| sections + index * entry;
    if section_names >= count {
        return false;
    }
    let names_at = read(object, header(section_names) + offset, word, big);
    let names_end = names_at.saturating_add(read(object, header(section_names) + size, word, big));
    let mut index = 1;
    while index < count {
        let at = header(index);
        let name = names_at.saturating_add(read(object, at, 4, big));
        if name >= names_end || names_end > object.len() || has_at(object, name, b".gnu.lto_") {
            return false;
        }
        // SHT_SYMTAB.
        if read(object, at + 4, 4, big) == 2 {
            let start = read(object, at + offset, word, big);
            let symbol = read(object, at + entries, word, big);
            let strings = read(object, at + link, 4, big);
            if symbol < (if wide { 24 } else { 16 }) || strings >= count {
                return false;
            }
            let end = start.saturating_add(read(object, at + size, word, big));
            let strings_at = read(object, header(strings) + offset, word, big);
            let strings_end =
                strings_at.saturating_add(read(object, header(strings) + size, word, big));
            if end > object.len() || strings_end > object.len() {
                return false;
            }
            // The first symbol is the null symbol.
            let mut at = start + symbol;
            while at + symbol <= end {
                let (info, section) = if wide {
                    (object[at + 4], read(object, at + 6, 2, big))
                } else {
                    (object[at + 12], read(object, at + 14, 2, big))
                };
                let binding = info >> 4;
                if section != 0 && (binding == 1 || binding == 2 || binding == 10) {
                    let mut name = strings_at.saturating_add(read(object, at, 4, big));
                    if name >= strings_end {
                        return false;
                    }
                    while name < strings_end && object[name] != 0 {
                        names.push(object[name]);
                        name += 1;
                    }
                    names.push(0);
                    number(members, member);
                }
                at += symbol;
            }
        }
        index += 1;
    }
    true
}

/// The unsigned number of `size` bytes at `at`; `usize::MAX` if that is
/// past the end of `data` or does not fit.
fn read(data: &[u8], at: usize, size: usize, big: bool) -> usize {
    if at > data.len() || data.len() - at < size {
        return usize::MAX;
    }
    let mut value: u64 = 0;
    let mut i = 0;
    while i < size {
        let byte = if big {
            data[at + i]
        } else {
            data[at + size - 1 - i]
        };
        value = value << 8 | byte as u64;
        i += 1;
    }
    if value > usize::MAX as u64 {
        return usize::MAX;
    }
    value as usize
}
