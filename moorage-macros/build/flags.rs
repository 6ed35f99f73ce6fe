//! The command lines of the build, as pure functions of the compiler, the
//! optimisation level and the target: nothing here reads the environment or
//! runs a program, so all of it is tested without a compiler
//! (`tests/two-versions/build_script.rs`).
//!
//! Like the rest of the build script, this is written to compile fast (see
//! `build.rs`): `'static` tables, text compared as bytes with plain loops,
//! and strings that are leaked rather than dropped.

// Plain comparisons, matches and byte slices where clippy suggests `str`
// methods or `unwrap_or`: each of those is one more generic function
// compiled into the script.
#![allow(
    clippy::manual_range_contains,
    clippy::manual_unwrap_or,
    clippy::manual_unwrap_or_default,
    clippy::single_char_add_str,
    clippy::string_from_utf8_as_bytes
)]

/// How a compiler is driven. Passed by reference: deriving `Copy` would
/// cost the script more to compile than everything in this file (a
/// crate's first impl of a `std` trait is checked against all of `std`'s).
pub enum Family {
    Gcc,
    Clang,
    /// `cl.exe` and `clang-cl`: MSVC-style options.
    Msvc,
}

/// Optimisation when cargo asks for none, which it does for every build
/// script of a proc-macro crate unless the user sets a `build-override`.
/// The core is compiled in every user's cold build and runs for a few
/// milliseconds in a typical crate, so most of it is not optimised: `-Og`
/// would cost about 0.6 s of a two-job build to save about 15 ms on 100
/// items. The exception is the hot unit (`units/macro_hot.cpp`: the token
/// trees, the cursor, the nodes), which every token passes through: `-Og`
/// there costs under a tenth of a second and halves an expansion.
pub const DEFAULT_OPT: &str = "-O0";
/// The level of the hot unit when cargo asks for none.
pub const DEFAULT_HOT_OPT: &str = "-Og";
/// The same choices for `cl.exe`, which has no `-Og`: `/O1` is its lightest
/// optimising level.
pub const DEFAULT_OPT_MSVC: &str = "/Od";
pub const DEFAULT_HOT_OPT_MSVC: &str = "/O1";

/// Whether a translation unit is compiled optimised even when cargo asks
/// for no optimisation (see `DEFAULT_HOT_OPT`).
pub fn is_hot_unit(name: &str) -> bool {
    eq(name.as_bytes(), b"macro_hot.cpp")
}

/// `parts` joined, leaked.
pub fn cat(parts: &[&str]) -> &'static str {
    let mut out = String::new();
    let mut p = 0;
    while p < parts.len() {
        let part = &parts[p];
        p += 1;
        out.push_str(part);
    }
    leak(out)
}

/// A string that lives as long as the script. `String::leak` is newer than
/// the oldest toolchain the crate builds with; its bytes are leaked as they
/// are, where `Box<str>` would first shrink them.
pub fn leak(text: String) -> &'static str {
    match std::str::from_utf8(text.into_bytes().leak()) {
        Ok(text) => text,
        Err(_) => "",
    }
}

/// Whether `text[at..]` starts with `part`, compared byte by byte; `str`'s
/// own comparisons and searches would each bring more code along.
pub fn has_at(text: &[u8], at: usize, part: &[u8]) -> bool {
    if at > text.len() || text.len() - at < part.len() {
        return false;
    }
    let mut i = 0;
    while i < part.len() {
        if text[at + i] != part[i] {
            return false;
        }
        i += 1;
    }
    true
}

/// Byte-wise equality.
pub fn eq(a: &[u8], b: &[u8]) -> bool {
    a.len() == b.len() && has_at(a, 0, b)
}

/// Whether `text` starts with `prefix`.
pub fn starts_with(text: &[u8], prefix: &[u8]) -> bool {
    has_at(text, 0, prefix)
}

/// Whether `text` ends with `suffix`.
pub fn ends_with(text: &[u8], suffix: &[u8]) -> bool {
    text.len() >= suffix.len() && has_at(text, text.len() - suffix.len(), suffix)
}

/// Whether `haystack` contains `needle`.
pub fn contains(haystack: &[u8], needle: &str) -> bool {
    let mut at = 0;
    while at < haystack.len() {
        if has_at(haystack, at, needle.as_bytes()) {
            return true;
        }
        at += 1;
    }
    needle.is_empty()
}

/// Whether `byte` is ASCII whitespace.
pub fn is_space(byte: u8) -> bool {
    matches!(byte, b' ' | b'\t' | b'\n' | b'\r' | 0x0c)
}

/// `text` from `start` to `end` (cut next to ASCII bytes, so valid UTF-8).
pub fn slice(text: &str, start: usize, end: usize) -> &str {
    match std::str::from_utf8(&text.as_bytes()[start..end]) {
        Ok(part) => part,
        Err(_) => "",
    }
}

/// ASCII case-insensitive equality with a lowercase `lower`.
fn is_ascii_lower(text: &[u8], lower: &[u8]) -> bool {
    if text.len() != lower.len() {
        return false;
    }
    let mut i = 0;
    while i < text.len() {
        let byte = text[i];
        let folded = if byte >= b'A' && byte <= b'Z' {
            byte + 32
        } else {
            byte
        };
        if folded != lower[i] {
            return false;
        }
        i += 1;
    }
    true
}

/// A program's name without its folder and without `.exe`.
pub fn stem(program: &str) -> &str {
    let bytes = program.as_bytes();
    let mut start = bytes.len();
    while start > 0 && bytes[start - 1] != b'/' && bytes[start - 1] != b'\\' {
        start -= 1;
    }
    let mut end = bytes.len();
    if end - start > 4 && is_ascii_lower(&bytes[end - 4..], b".exe") {
        end -= 4;
    }
    slice(program, start, end)
}

/// Whether `program` is a compiler cache or distributor that runs the
/// compiler named after it.
pub fn is_wrapper(program: &str) -> bool {
    let name = stem(program).as_bytes();
    eq(name, b"ccache") || eq(name, b"sccache") || eq(name, b"distcc")
}

/// The environment variables that name a host tool, in the order they are
/// read: the host-qualified name in both spellings, `HOST_<name>`, and the
/// plain name. The macro runs on the host, so a target's `CXX` is only the
/// last resort; a cross build typically sets it to a compiler that cannot
/// build for the host.
pub fn tool_vars(name: &str, host: &str) -> [&'static str; 4] {
    triple_vars(name, host, "HOST_")
}

/// The variables that name the C++ runtime to link, as other build tools
/// read them: for the triple the library is linked for (a proc macro's
/// build script is told the host), in both spellings, then `HOST_` or
/// `TARGET_` as that triple is the host or not, then the plain name.
pub fn stdlib_vars(target: &str, host: &str) -> [&'static str; 4] {
    let kind = if eq(target.as_bytes(), host.as_bytes()) {
        "HOST_"
    } else {
        "TARGET_"
    };
    triple_vars("CXXSTDLIB", target, kind)
}

fn triple_vars(name: &str, triple: &str, kind: &str) -> [&'static str; 4] {
    let mut underscored = String::new();
    let mut start = 0;
    let mut end = 0;
    while end <= triple.len() {
        if end == triple.len() || triple.as_bytes()[end] == b'-' {
            underscored.push_str(slice(triple, start, end));
            if end < triple.len() {
                underscored.push_str("_");
            }
            start = end + 1;
        }
        end += 1;
    }
    [
        cat(&[name, "_", triple]),
        cat(&[name, "_", leak(underscored)]),
        cat(&[kind, name]),
        cat(&[name]),
    ]
}

/// Whether a compiler (its program name, wrapper stripped) takes MSVC-style
/// options. `cl` and `clang-cl` do; a GNU-style driver is recognised by
/// name on any target; any other name takes the target's convention.
pub fn msvc_style(compiler: &str, target: &str) -> bool {
    let name = stem(compiler).as_bytes();
    if is_ascii_lower(name, b"cl") || is_ascii_lower(name, b"clang-cl") {
        return true;
    }
    let gnu = contains(name, "gcc")
        || contains(name, "g++")
        || contains(name, "clang")
        || contains(name, "c++");
    !gnu && contains(target.as_bytes(), "msvc")
}

/// The compiler's family: MSVC-style by name or target, else Clang when its
/// `--version` says so (Apple's `c++` is Clang), else GCC. The version is
/// only asked when a command line depends on it (`needs_version`); without
/// it, Clang is taken for GCC, whose command lines are then the same.
pub fn family(compiler: &str, target: &str, version: &[u8]) -> Family {
    if msvc_style(compiler, target) {
        Family::Msvc
    } else if contains(version, "clang") {
        Family::Clang
    } else {
        Family::Gcc
    }
}

/// Whether the compiler must be asked its version (`--version`) before the
/// command lines are known: only `-Oz` tells Clang from GCC, which has it
/// only from version 12 on. MSVC-style drivers are known by name.
pub fn needs_version(compiler: &str, target: &str, opt_level: &str) -> bool {
    eq(opt_level.as_bytes(), b"z") && !msvc_style(compiler, target)
}

/// The compiler run when no variable names one.
pub fn default_compiler(target: &str) -> &'static str {
    if contains(target.as_bytes(), "msvc") {
        "cl.exe"
    } else {
        "c++"
    }
}

/// The archiver run when no variable names one.
pub fn default_archiver(family: &Family) -> &'static str {
    match family {
        Family::Msvc => "lib.exe",
        Family::Gcc | Family::Clang => "ar",
    }
}

/// What the command lines of the units depend on, besides the unit.
pub struct Build<'a> {
    pub family: &'a Family,
    pub target: &'a str,
    /// Cargo's `OPT_LEVEL`.
    pub opt_level: &'a str,
    /// Cargo's `DEBUG` (`debug_info`).
    pub debug: &'a str,
    /// Whether the target links the C runtime statically (`crt-static` in
    /// `CARGO_CFG_TARGET_FEATURE`): on MSVC the core must use the same
    /// runtime as the Rust code it is linked with.
    pub crt_static: bool,
    /// The core's folder, where the compiler runs: debug info names it `.`.
    pub core: &'a str,
    /// `MACOSX_DEPLOYMENT_TARGET`, empty when unset.
    pub macos_version: &'a str,
}

/// How much debug info cargo asks for.
pub enum Debug {
    None,
    /// Line tables only (cargo's `line-tables-only` and
    /// `line-directives-only`; GCC has nothing less than line tables).
    Lines,
    Full,
}

/// Cargo's `DEBUG`: `true`/`false` as cargo passes it to build scripts,
/// and the profile's own spellings; anything else means none.
pub fn debug_info(value: &str) -> Debug {
    let value = value.as_bytes();
    if eq(value, b"line-tables-only") || eq(value, b"line-directives-only") {
        Debug::Lines
    } else if eq(value, b"true")
        || eq(value, b"1")
        || eq(value, b"2")
        || eq(value, b"limited")
        || eq(value, b"full")
    {
        Debug::Full
    } else {
        Debug::None
    }
}

/// The arguments for every translation unit, in five groups: the base
/// options, the debug info, the optimisation, the warnings, and the include
/// folder (the core, the working directory) with "compile only". `hot` is
/// whether the unit is the hot unit, optimised at every level
/// (`is_hot_unit`).
pub fn compile_args(build: &Build, hot: bool) -> [&'static [&'static str]; 5] {
    let family = build.family;
    let target = build.target.as_bytes();
    let base: &'static [&'static str] = match family {
        // No exceptions (the core's faults jump back to its entry), and the
        // C runtime that matches `crt-static`.
        Family::Msvc => {
            let mut base = Vec::new();
            base.extend_from_slice(&["/nologo", "/std:c++17", "/EHs-c-", "/GR-"]);
            base.extend_from_slice(&["/D_HAS_EXCEPTIONS=0", "/utf-8"]);
            base.push(if build.crt_static { "/MT" } else { "/MD" });
            base.leak()
        }
        // Windows code is position-independent anyway, and MinGW warns
        // about -fPIC.
        _ if contains(target, "windows") => &[
            "-std=c++17",
            "-fno-exceptions",
            "-fno-rtti",
            "-fvisibility=hidden",
        ],
        // The core's objects are linked into a macro built for this
        // version of macOS, and the linker warns about newer ones.
        _ if contains(target, "-apple-darwin") && !build.macos_version.is_empty() => {
            let mut base = Vec::new();
            base.extend_from_slice(&[
                "-std=c++17",
                "-fno-exceptions",
                "-fno-rtti",
                "-fPIC",
                "-fvisibility=hidden",
            ]);
            base.push(cat(&["-mmacosx-version-min=", build.macos_version]));
            base.leak()
        }
        _ => &[
            "-std=c++17",
            "-fno-exceptions",
            "-fno-rtti",
            "-fPIC",
            "-fvisibility=hidden",
        ],
    };
    let debug: &'static [&'static str] = match (family, debug_info(build.debug)) {
        (Family::Msvc, Debug::None) => &[],
        // In the objects, as the archive carries them; there is no PDB.
        (Family::Msvc, _) => &["/Z7"],
        (_, Debug::None) => &["-g0"],
        (_, level) => {
            let mut debug = Vec::new();
            debug.push(if matches!(level, Debug::Lines) {
                "-g1"
            } else {
                "-g"
            });
            // Debug info records the folder the compiler ran in; named `.`,
            // the objects do not depend on where the sources lie. A path
            // holding `=` cannot be written in the option.
            if !build.core.is_empty() && !contains(build.core.as_bytes(), "=") {
                debug.push(cat(&["-fdebug-prefix-map=", build.core, "=."]));
            }
            debug.leak()
        }
    };
    let opt: &'static [&'static str] = match (family, build.opt_level.as_bytes()) {
        (Family::Msvc, b"2" | b"3") => &["/O2"],
        (Family::Msvc, b"1" | b"s" | b"z") => &["/O1"],
        (Family::Msvc, _) if hot => &[DEFAULT_HOT_OPT_MSVC],
        (Family::Msvc, _) => &[DEFAULT_OPT_MSVC],
        (_, b"1") => &["-O1"],
        (_, b"2") => &["-O2"],
        (_, b"3") => &["-O3"],
        (Family::Clang, b"z") => &["-Oz"],
        (_, b"s" | b"z") => &["-Os"],
        _ if hot => &[DEFAULT_HOT_OPT],
        _ => &[DEFAULT_OPT],
    };
    match family {
        Family::Msvc => [base, debug, opt, &["/W3"], &["/I.", "/c"]],
        Family::Gcc | Family::Clang => [
            base,
            debug,
            opt,
            &["-Wall", "-Wextra", "-Wpedantic"],
            &["-I.", "-c"],
        ],
    }
}

/// The arguments that name the object file: an option of its own (or
/// nothing), then the path (with the option glued to it on MSVC).
pub fn output_args(family: &Family, object: &str) -> (&'static str, &'static str) {
    match family {
        Family::Msvc => ("", cat(&["/Fo", object])),
        Family::Gcc | Family::Clang => ("-o", cat(&[object])),
    }
}

/// Whether a file of `core/units` is one of the library's translation units.
pub fn is_unit(name: &str) -> bool {
    starts_with(name.as_bytes(), b"macro_") && ends_with(name.as_bytes(), b".cpp")
}

/// The object file of a translation unit: its name, `.cpp` replaced.
pub fn object_file(family: &Family, unit: &str) -> &'static str {
    let stem = if ends_with(unit.as_bytes(), b".cpp") {
        slice(unit, 0, unit.len() - 4)
    } else {
        unit
    };
    match family {
        Family::Msvc => cat(&[stem, ".obj"]),
        Family::Gcc | Family::Clang => cat(&[stem, ".o"]),
    }
}

/// The file the archiver writes, in the output folder.
pub fn library_file(family: &Family) -> &'static str {
    match family {
        Family::Msvc => "moorage_core.lib",
        Family::Gcc | Family::Clang => "libmoorage_core.a",
    }
}

/// The archiver's arguments before the object files, output name included.
/// GNU and LLVM `ar` zero timestamps, owners and modes with `D`; Apple's
/// `ar` has no `D` and reads `ZERO_AR_DATE`, which the script sets. On Linux
/// the archive gets no symbol index (`S`): to build one, GNU `ar` loads
/// every linker plugin installed (LLVM's with each Clang), a process of
/// 10 to 80 ms after the last compile where `S` takes 6; the library is
/// then linked whole (`link_kind`), which every Linux linker does without
/// an index.
pub fn archive_args(family: &Family, target: &str) -> &'static [&'static str] {
    match family {
        Family::Msvc => &["/NOLOGO", "/OUT:moorage_core.lib"],
        _ if contains(target.as_bytes(), "apple") => &["crs", "libmoorage_core.a"],
        _ if unindexed(target) => &["crSD", "libmoorage_core.a"],
        _ => &["crsD", "libmoorage_core.a"],
    }
}

/// How cargo is told to link the library: whole where it has no index
/// (`archive_args`). All of the core's units are needed anyway.
pub fn link_kind(family: &Family, target: &str) -> &'static str {
    match family {
        Family::Gcc | Family::Clang if unindexed(target) => {
            "cargo:rustc-link-lib=static:+whole-archive=moorage_core"
        }
        _ => "cargo:rustc-link-lib=static=moorage_core",
    }
}

/// Whether the archive is written without a symbol index: on Linux, whose
/// linkers (GNU ld, gold, lld, mold) read a whole archive without one.
fn unindexed(target: &str) -> bool {
    contains(target.as_bytes(), "-linux")
}

/// How the C++ runtime is linked.
pub enum Runtime<'a> {
    /// The MSVC runtime comes with the Rust target's own.
    Msvc,
    /// libc++, shared: Apple's platforms and the BSDs that ship it.
    LibCxx,
    /// libstdc++: statically when a probe shows that it links into a
    /// shared object, else shared.
    LibStdCxx,
    /// What `CXXSTDLIB` names, for `cargo:rustc-link-lib`; nothing when
    /// it is set but empty.
    Named(&'a str),
}

/// `cxxstdlib` is the first of `stdlib_vars` that is set, if any: it
/// overrides the platform's choice, as it does for other build tools.
pub fn runtime<'a>(family: &Family, target: &str, cxxstdlib: Option<&'a str>) -> Runtime<'a> {
    let target = target.as_bytes();
    if let Some(name) = cxxstdlib {
        Runtime::Named(name)
    } else if matches!(family, Family::Msvc) || contains(target, "msvc") {
        Runtime::Msvc
    } else if contains(target, "apple")
        || contains(target, "freebsd")
        || contains(target, "openbsd")
    {
        Runtime::LibCxx
    } else {
        Runtime::LibStdCxx
    }
}

/// The probe's source and the arguments that link it into a shared object
/// against the static libstdc++ (in the output folder, its working
/// directory). It throws, so that it needs the runtime's exception support,
/// which is what a static runtime in a shared object needs PIC for.
pub const PROBE_SOURCE: &str = "namespace std { [[noreturn]] void __throw_bad_alloc(); }\n\
    int moorage_static_runtime_probe(int x) { if (x) std::__throw_bad_alloc(); return 0; }\n";
pub const PROBE_ARGS: &[&str] = &[
    "-shared",
    "-fPIC",
    "-static-libstdc++",
    "-o",
    "static_runtime_probe.so",
    "static_runtime_probe.cpp",
];

/// `text` without trailing ASCII whitespace (a line's end).
pub fn trim_end(text: &[u8]) -> &[u8] {
    let mut end = text.len();
    while end > 0 && is_space(text[end - 1]) {
        end -= 1;
    }
    &text[..end]
}

/// The folder part of a path (everything before its last separator).
pub fn parent(path: &str) -> &str {
    let bytes = path.as_bytes();
    let mut end = bytes.len();
    while end > 0 && bytes[end - 1] != b'/' && bytes[end - 1] != b'\\' {
        end -= 1;
    }
    slice(path, 0, if end > 0 { end - 1 } else { 0 })
}

/// Cargo's `NUM_JOBS`, at least one.
pub fn parse_jobs(text: &str) -> usize {
    let bytes = text.as_bytes();
    let mut jobs = 0;
    let mut i = 0;
    while i < bytes.len() {
        if bytes[i] < b'0' || bytes[i] > b'9' || jobs > 1 << 20 {
            return 1;
        }
        jobs = jobs * 10 + (bytes[i] - b'0') as usize;
        i += 1;
    }
    if jobs == 0 {
        1
    } else {
        jobs
    }
}

/// Whether the Rust compiler is 1.`minor` or newer, from what `rustc -vV`
/// prints (its `release:` line) or `rustc --version` (its first line). A
/// nightly or dev build of exactly 1.`minor` counts as older: what was
/// stabilised in that version may have landed after it was built. Output
/// that says no version means an old compiler.
pub fn rustc_at_least(output: &[u8], minor: u32) -> bool {
    let mut at = None;
    let mut line = 0;
    while line < output.len() {
        if has_at(output, line, b"release: ") {
            at = Some(line + 9);
            break;
        }
        if line == 0 && has_at(output, 0, b"rustc ") {
            at = Some(6);
        }
        while line < output.len() && output[line] != b'\n' {
            line += 1;
        }
        line += 1;
    }
    let mut at = match at {
        Some(at) => at,
        None => return false,
    };
    let mut numbers = [0u32; 3];
    let mut i = 0;
    while i < 3 {
        let start = at;
        while at < output.len() && output[at] >= b'0' && output[at] <= b'9' {
            if numbers[i] < 100_000 {
                numbers[i] = numbers[i] * 10 + (output[at] - b'0') as u32;
            }
            at += 1;
        }
        if at == start {
            return false;
        }
        if i < 2 {
            if at == output.len() || output[at] != b'.' {
                return false;
            }
            at += 1;
        }
        i += 1;
    }
    let released = at == output.len() || output[at] != b'-' || has_at(output, at, b"-beta");
    numbers[0] > 1 || (numbers[0] == 1 && (numbers[1] > minor || (numbers[1] == minor && released)))
}

/// `diagnostic::on_unimplemented` and its namespace are known from 1.78 on.
pub const DIAGNOSTIC_NAMESPACE: u32 = 78;
/// Cargo passes `rustc-check-cfg` on from 1.80, when the compiler checks
/// cfg names by default; earlier versions of cargo warn about the line.
pub const CHECK_CFG: u32 = 80;
