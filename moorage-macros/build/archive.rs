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
//! unique symbols that it defines, in the order of its symbol table. Only
//! 64-bit little-endian objects are read (x86_64, AArch64, RISC-V and the
//! like: the hosts most builds run on). Any other object, or one whose
//! symbols only a compiler's plugin knows (GCC's LTO objects), gives
//! `None`: then the archiver runs, as it does whenever `AR` names one.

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
    // The index's names, the member of each symbol (its number, a byte:
    // more objects go to the archiver), and the long names.
    let mut symbols: Bytes = ManuallyDrop::new(Vec::new());
    let mut members: Bytes = ManuallyDrop::new(Vec::new());
    let mut long: Bytes = ManuallyDrop::new(Vec::new());
    if objects.len() > 256 {
        return None;
    }
    let mut i = 0;
    while i < objects.len() {
        if !elf_symbols(objects[i], i as u8, &mut symbols, &mut members) {
            return None;
        }
        if names[i].len() > 15 {
            long.extend_from_slice(names[i].as_bytes());
            long.extend_from_slice(b"/\n");
        }
        i += 1;
    }
    if long.len() % 2 == 1 {
        long.push(b'\n');
    }
    let index = 4 + 4 * members.len() + symbols.len();
    let index = index + index % 2;
    let mut at = 8 + 60 + index;
    if !long.is_empty() {
        at += 60 + long.len();
    }

    let mut out: Bytes = ManuallyDrop::new(Vec::new());
    out.extend_from_slice(b"!<arch>\n");
    header(&mut out, b"/", INDEX, index);
    number(&mut out, members.len());
    // Members come in order: each symbol's is at or after the last one's.
    let mut member = 0;
    let mut i = 0;
    while i < members.len() {
        while member < members[i] as usize {
            at += 60 + objects[member].len() + objects[member].len() % 2;
            member += 1;
        }
        if at > u32::MAX as usize {
            return None;
        }
        number(&mut out, at);
        i += 1;
    }
    out.extend_from_slice(&symbols);
    if out.len() % 2 == 1 {
        out.push(0);
    }
    if !long.is_empty() {
        header(&mut out, b"//", &[b' '; 32], long.len());
        out.extend_from_slice(&long);
    }
    let mut long_at = 0;
    let mut i = 0;
    while i < objects.len() {
        let name = names[i].as_bytes();
        let mut field = [b' '; 16];
        if name.len() > 15 {
            // `/` and the offset in the long names.
            field[0] = b'/';
            digits(&mut field[1..], long_at);
            long_at += name.len() + 2;
        } else {
            field[..name.len()].copy_from_slice(name);
            field[name.len()] = b'/';
        }
        header(&mut out, &field, MEMBER, objects[i].len());
        out.extend_from_slice(objects[i]);
        if objects[i].len() % 2 == 1 {
            out.push(b'\n');
        }
        i += 1;
    }
    Some(ManuallyDrop::into_inner(out).leak())
}

/// A header's time, owner, group and mode: 0, 0, 0, 0 for the index.
const INDEX: &[u8; 32] = b"0           0     0     0       ";
/// The members', as `D` writes them.
const MEMBER: &[u8; 32] = b"0           0     0     644     ";

/// A header: the name, padded to 16 bytes, `fields`, the size.
fn header(out: &mut Bytes, name: &[u8], fields: &[u8; 32], size: usize) {
    let mut field = [b' '; 16];
    field[..name.len()].copy_from_slice(name);
    out.extend_from_slice(&field);
    out.extend_from_slice(fields);
    let mut field = [b' '; 12];
    digits(&mut field, size);
    field[10] = b'`';
    field[11] = b'\n';
    out.extend_from_slice(&field);
}

/// Writes `value` in decimal at the start of `field`.
fn digits(field: &mut [u8], value: usize) {
    let mut count = 1;
    let mut rest = value / 10;
    while rest > 0 {
        count += 1;
        rest /= 10;
    }
    let mut rest = value;
    let mut i = count;
    while i > 0 {
        i -= 1;
        field[i] = b'0' + (rest % 10) as u8;
        rest /= 10;
    }
}

/// `value` as four big-endian bytes.
fn number(out: &mut Bytes, value: usize) {
    out.extend_from_slice(&[
        (value >> 24) as u8,
        (value >> 16) as u8,
        (value >> 8) as u8,
        value as u8,
    ]);
}

/// Appends the names (each ended by a NUL) of the symbols of a relocatable
/// ELF object that go into the index, and for each the object's number to
/// `members`: those bound globally, weakly or uniquely, and
/// defined (in a section, absolute or common). False if `object` is no such
/// object, or holds GCC's LTO bytecode. Only 64-bit little-endian objects
/// are read, the hosts most builds run on: others go to the archiver.
fn elf_symbols(object: &[u8], member: u8, names: &mut Bytes, members: &mut Bytes) -> bool {
    if !has_at(object, 0, b"\x7fELF\x02\x01") || read(object, 16, 2) != 1 {
        return false;
    }
    // The section headers: where they are, the size of one, their number
    // and the index of their names; past 0xff00 sections, the first
    // header holds these two.
    let sections = read(object, 0x28, 8);
    let entry = read(object, 0x3a, 2);
    let mut count = read(object, 0x3c, 2);
    let mut section_names = read(object, 0x3e, 2);
    if sections == 0 {
        return true;
    }
    if sections > object.len() {
        return false;
    }
    if count == 0 {
        count = read(object, sections + 32, 8);
    }
    if section_names == 0xffff {
        section_names = read(object, sections + 40, 4);
    }
    if entry < 64
        || count > object.len() / entry
        || sections > object.len() - count * entry
        || section_names >= count
    {
        return false;
    }
    // A section header: its name at 0, type at 4, offset at 24, size at
    // 32, link at 40, entry size at 56.
    let header = sections + section_names * entry;
    let names_at = read(object, header + 24, 8);
    let names_end = names_at.saturating_add(read(object, header + 32, 8));
    if names_end > object.len() {
        return false;
    }
    let mut index = 1;
    while index < count {
        let header = sections + index * entry;
        let name = names_at.saturating_add(read(object, header, 4));
        if name >= names_end || has_at(object, name, b".gnu.lto_") {
            return false;
        }
        // SHT_SYMTAB, and its string table.
        if read(object, header + 4, 4) == 2 {
            let start = read(object, header + 24, 8);
            let end = start.saturating_add(read(object, header + 32, 8));
            let symbol = read(object, header + 56, 8);
            let strings = read(object, header + 40, 4);
            if symbol < 24 || strings >= count || end > object.len() {
                return false;
            }
            let strings = sections + strings * entry;
            let strings_at = read(object, strings + 24, 8);
            let strings_end = strings_at.saturating_add(read(object, strings + 32, 8));
            if strings_end > object.len() {
                return false;
            }
            // A symbol: its name at 0, binding in the high half of byte
            // 4, section at 6. The first is the null symbol.
            let mut at = start + symbol;
            while at + symbol <= end {
                let binding = object[at + 4] >> 4;
                if read(object, at + 6, 2) != 0 && (binding == 1 || binding == 2 || binding == 10) {
                    let mut name = strings_at.saturating_add(read(object, at, 4));
                    if name >= strings_end {
                        return false;
                    }
                    while name < strings_end && object[name] != 0 {
                        names.push(object[name]);
                        name += 1;
                    }
                    names.push(0);
                    members.push(member);
                }
                at += symbol;
            }
        }
        index += 1;
    }
    true
}

/// The little-endian number of `size` bytes at `at`; `usize::MAX` if that
/// is past the end of `data` or does not fit.
fn read(data: &[u8], at: usize, size: usize) -> usize {
    if at > data.len() || data.len() - at < size {
        return usize::MAX;
    }
    let mut value: u64 = 0;
    let mut i = size;
    while i > 0 {
        i -= 1;
        value = value << 8 | data[at + i] as u64;
    }
    if value > usize::MAX as u64 {
        return usize::MAX;
    }
    value as usize
}
