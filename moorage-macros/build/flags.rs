//! The command lines of the build, as pure functions of the compiler, the
//! optimisation level and the target: nothing here reads the environment or
//! runs a program, so all of it is tested without a compiler
//! (`tests/two-versions/build_script.rs`).
//!
//! Like the rest of the build script, this is written to compile fast:
//! `'static` tables, byte loops instead of `str`'s pattern machinery, and
//! strings that are leaked rather than dropped (the script is a short-lived
//! process; see `build.rs`).

// Matches where clippy suggests `unwrap_or`: each such call is one
// more generic function compiled into the script.
#![allow(clippy::manual_unwrap_or, clippy::manual_unwrap_or_default)]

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
/// `-Og` builds a third faster than `-O1` and runs within a few percent of
/// it; `-O0` would build another fifth faster but make every expansion
/// about four times slower, in every user's build.
pub const DEFAULT_OPT: &str = "-Og";
/// The same choice for `cl.exe`, which has no `-Og`: `/O1` is its lightest
/// optimising level.
pub const DEFAULT_OPT_MSVC: &str = "/O1";

/// `parts` joined, leaked.
pub fn cat(parts: &[&str]) -> &'static str {
    let mut out = String::new();
    for part in parts {
        out.push_str(part);
    }
    out.leak()
}

/// `std::mem::forget`, then a default: for results whose error is of no
/// interest. Dropping an `io::Error` costs more code than it is worth.
pub fn forget<T, R: Default>(value: T) -> R {
    std::mem::forget(value);
    R::default()
}

/// Whether `haystack` contains `needle`: a plain scan, which is all these
/// short texts need (`str::contains` would bring its searcher along).
pub fn contains(haystack: &[u8], needle: &str) -> bool {
    let needle = needle.as_bytes();
    let mut at = 0;
    while at + needle.len() <= haystack.len() {
        if &haystack[at..at + needle.len()] == needle {
            return true;
        }
        at += 1;
    }
    false
}

/// ASCII case-insensitive equality with a lowercase `lower`.
fn is_ascii_lower(text: &[u8], lower: &str) -> bool {
    let lower = lower.as_bytes();
    if text.len() != lower.len() {
        return false;
    }
    let mut i = 0;
    while i < text.len() {
        if text[i].to_ascii_lowercase() != lower[i] {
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
    if end - start > 4 && is_ascii_lower(&bytes[end - 4..], ".exe") {
        end -= 4;
    }
    // Cut next to ASCII bytes only, so still UTF-8.
    match std::str::from_utf8(&bytes[start..end]) {
        Ok(name) => name,
        Err(_) => program,
    }
}

/// Whether `program` is a compiler cache or distributor that runs the
/// compiler named after it.
pub fn is_wrapper(program: &str) -> bool {
    matches!(stem(program), "ccache" | "sccache" | "distcc")
}

/// The environment variables that name a host tool, in the order they are
/// read: the host-qualified name in both spellings, `HOST_<name>`, and the
/// plain name. The macro runs on the host, so a target's `CXX` is only the
/// last resort; a cross build typically sets it to a compiler that cannot
/// build for the host.
pub fn tool_vars(name: &str, host: &str) -> [&'static str; 4] {
    let mut underscored = String::from(host).into_bytes();
    let mut i = 0;
    while i < underscored.len() {
        if underscored[i] == b'-' {
            underscored[i] = b'_';
        }
        i += 1;
    }
    // Only ASCII bytes changed.
    let underscored = match std::str::from_utf8(underscored.leak()) {
        Ok(text) => text,
        Err(_) => host,
    };
    [
        cat(&[name, "_", host]),
        cat(&[name, "_", underscored]),
        cat(&["HOST_", name]),
        cat(&[name]),
    ]
}

/// Whether a compiler (its program name, wrapper stripped) takes MSVC-style
/// options. `cl` and `clang-cl` do; a GNU-style driver is recognised by
/// name on any target; any other name takes the target's convention.
pub fn msvc_style(compiler: &str, target: &str) -> bool {
    let name = stem(compiler).as_bytes();
    if is_ascii_lower(name, "cl") || is_ascii_lower(name, "clang-cl") {
        return true;
    }
    let gnu = contains(name, "gcc")
        || contains(name, "g++")
        || contains(name, "clang")
        || contains(name, "c++");
    !gnu && contains(target.as_bytes(), "msvc")
}

/// The compiler's family: MSVC-style by name or target, else Clang when its
/// `--version` says so (Apple's `c++` is Clang), else GCC.
pub fn family(compiler: &str, target: &str, version: &[u8]) -> Family {
    if msvc_style(compiler, target) {
        Family::Msvc
    } else if contains(version, "clang") {
        Family::Clang
    } else {
        Family::Gcc
    }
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

/// What the compiler is run with to check that it exists: MSVC-style
/// drivers have no `--version`; `/?` prints their banner and succeeds.
pub fn version_args(compiler: &str, target: &str) -> &'static [&'static str] {
    if msvc_style(compiler, target) {
        &["/?"]
    } else {
        &["--version"]
    }
}

/// The arguments for every translation unit, in four groups: the base
/// options, the optimisation, the warnings, and the include folder (the
/// core, the working directory) with "compile only". `crt_static` is
/// whether the target links the C runtime statically (`crt-static` in
/// `CARGO_CFG_TARGET_FEATURE`): on MSVC the core must use the same runtime
/// as the Rust code it is linked with.
pub fn compile_args(
    family: &Family,
    opt_level: &str,
    target: &str,
    crt_static: bool,
) -> [&'static [&'static str]; 4] {
    let base: &'static [&'static str] = match family {
        Family::Msvc if crt_static => &["/nologo", "/std:c++20", "/EHsc", "/utf-8", "/MT"],
        Family::Msvc => &["/nologo", "/std:c++20", "/EHsc", "/utf-8", "/MD"],
        // Windows code is position-independent anyway, and MinGW warns
        // about -fPIC.
        _ if contains(target.as_bytes(), "windows") => {
            &["-std=c++20", "-g0", "-fvisibility=hidden"]
        }
        _ => &["-std=c++20", "-g0", "-fPIC", "-fvisibility=hidden"],
    };
    let opt: &'static [&'static str] = match (family, opt_level) {
        (Family::Msvc, "2" | "3") => &["/O2"],
        (Family::Msvc, _) => &[DEFAULT_OPT_MSVC],
        (_, "1") => &["-O1"],
        (_, "2") => &["-O2"],
        (_, "3") => &["-O3"],
        (Family::Clang, "z") => &["-Oz"],
        (_, "s" | "z") => &["-Os"],
        _ => &[DEFAULT_OPT],
    };
    match family {
        Family::Msvc => [base, opt, &["/W3"], &["/I.", "/c"]],
        Family::Gcc | Family::Clang => [
            base,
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
    name.starts_with("macro_") && name.ends_with(".cpp")
}

/// The object file of a translation unit: its name, `.cpp` replaced.
pub fn object_file(family: &Family, unit: &str) -> &'static str {
    let stem = match unit.strip_suffix(".cpp") {
        Some(stem) => stem,
        None => unit,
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
/// `ar` has no `D` and reads `ZERO_AR_DATE`, which the script sets.
pub fn archive_args(family: &Family, target: &str) -> &'static [&'static str] {
    match family {
        Family::Msvc => &["/NOLOGO", "/OUT:moorage_core.lib"],
        _ if contains(target.as_bytes(), "apple") => &["crs", "libmoorage_core.a"],
        _ => &["crsD", "libmoorage_core.a"],
    }
}

/// How the C++ runtime is linked.
pub enum Runtime {
    /// The MSVC runtime comes with the Rust target's own.
    Msvc,
    /// libc++, shared: Apple's platforms and the BSDs that ship it.
    LibCxx,
    /// libstdc++: statically when a probe shows that it links into a
    /// shared object, else shared.
    LibStdCxx,
}

pub fn runtime(family: &Family, target: &str) -> Runtime {
    let target = target.as_bytes();
    if matches!(family, Family::Msvc) || contains(target, "msvc") {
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
    while end > 0 && text[end - 1].is_ascii_whitespace() {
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
    // Cut next to an ASCII byte, so still UTF-8.
    match std::str::from_utf8(&bytes[..end.saturating_sub(1)]) {
        Ok(parent) => parent,
        Err(_) => path,
    }
}

/// Cargo's `NUM_JOBS`, at least one.
pub fn parse_jobs(text: &str) -> usize {
    let bytes = text.as_bytes();
    let mut jobs = 0;
    let mut i = 0;
    while i < bytes.len() {
        if !bytes[i].is_ascii_digit() || jobs > 1 << 20 {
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
