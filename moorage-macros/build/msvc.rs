//! Finds MSVC for a build outside a Developer Prompt, the way other build
//! tools do: `vswhere.exe` names the newest Visual Studio installation with
//! the C++ tools (else the standard folders are searched), its default
//! toolset gives `cl.exe` and `lib.exe`, and `INCLUDE` and `LIB` are made
//! from the toolset and the newest complete Windows 10/11 SDK, for the
//! tools' environment.
//!
//! Everything here is a pure function of a `System`, the few things read of
//! the machine, so that it is tested on any host against made-up folder
//! trees (`tests/two-versions/build_script.rs`). Paths are joined with `\`.

// Plain matches and comparisons where clippy suggests `unwrap_or_default`
// or ranges: each of those is one more generic function compiled into the
// script.
#![allow(clippy::manual_unwrap_or_default, clippy::manual_range_contains)]

use std::mem::ManuallyDrop;

use crate::flags::{cat, eq, is_space, slice, starts_with};

/// A list that is never dropped (see `build.rs`).
pub type List<T> = ManuallyDrop<Vec<T>>;

/// What the search reads of the machine.
pub trait System {
    /// An environment variable, empty when unset.
    fn var(&self, name: &str) -> &'static str;
    fn is_file(&self, path: &str) -> bool;
    fn is_dir(&self, path: &str) -> bool;
    /// The names of a folder's subfolders, in any order.
    fn dirs(&self, path: &str) -> List<&'static str>;
    /// A file's bytes, empty when it cannot be read.
    fn read(&self, path: &str) -> &'static [u8];
    /// What a program prints, if it runs and succeeds.
    fn run(&self, program: &'static str, args: &[&'static str]) -> Option<&'static [u8]>;
}

/// The tools of an installation, and the variables their environment needs.
pub struct Toolchain {
    pub cl: &'static str,
    pub lib: &'static str,
    pub env: &'static [(&'static str, &'static str)],
}

pub enum Msvc {
    /// A Developer Prompt's variables are set and `cl.exe` is on `PATH`:
    /// the tools as the environment has them.
    Environment,
    Installed(Toolchain),
}

/// vswhere's query: the newest installation, of any product (the Build
/// Tools are one of their own), that has the x86/x64 C++ tools.
pub const VSWHERE_ARGS: &[&str] = &[
    "-latest",
    "-products",
    "*",
    "-requires",
    "Microsoft.VisualStudio.Component.VC.Tools.x86.x64",
    "-property",
    "installationPath",
];

const INSTALL: &str = "Install the Visual Studio Build Tools with the 'Desktop development with \
     C++' workload (it brings the Windows SDK too), run the build in a Developer \
     Command Prompt, or set CXX to a C++17 compiler.";

/// The tools for a build on `host` of code for `target` (Rust triples), or
/// the reason there are none, with what to install.
pub fn find(system: &dyn System, host: &str, target: &str) -> Result<Msvc, &'static str> {
    let prompt =
        !system.var("VCINSTALLDIR").is_empty() || !system.var("VCToolsInstallDir").is_empty();
    if prompt && on_path(system, "cl.exe") {
        return Ok(Msvc::Environment);
    }
    let (host_arch, target_arch) = match (arch(host), arch(target)) {
        (Some(host), Some(target)) => (host, target),
        _ => return Err(cat(&["MSVC has no C++ tools for ", host, " and ", target])),
    };
    let roots = program_files(system);
    let mut found: Option<Tools> = None;
    // vswhere's answer first: it knows the installations it made.
    for root in roots.iter() {
        let vswhere = cat(&[root, "\\Microsoft Visual Studio\\Installer\\vswhere.exe"]);
        if found.is_some() || !system.is_file(vswhere) {
            continue;
        }
        if let Some(output) = system.run(vswhere, VSWHERE_ARGS) {
            let lines = lines(output);
            for &install in lines.iter() {
                if found.is_none() {
                    found = toolset(system, install, host_arch, target_arch);
                }
            }
        }
    }
    // Else every installation in the standard folders; the newest toolset
    // wins (the folders' names, years or major versions, do not sort).
    if found.is_none() {
        for root in roots.iter() {
            let studio = cat(&[root, "\\Microsoft Visual Studio"]);
            let products = system.dirs(studio);
            for product in products.iter() {
                let editions = system.dirs(cat(&[studio, "\\", product]));
                for edition in editions.iter() {
                    let install = cat(&[studio, "\\", product, "\\", edition]);
                    if let Some(tools) = toolset(system, install, host_arch, target_arch) {
                        let newest = match &found {
                            Some(best) => newer(tools.version, best.version),
                            None => true,
                        };
                        if newest {
                            found = Some(tools);
                        }
                    }
                }
            }
        }
    }
    let tools = match found {
        Some(tools) => tools,
        None => {
            return Err(cat(&[
                "no Visual Studio installation with the C++ tools (cl.exe for Host",
                host_arch,
                "\\",
                target_arch,
                ") was found, by vswhere.exe or under Program Files. ",
                INSTALL,
            ]))
        }
    };

    let mut env = Vec::new();
    let include = system.var("INCLUDE");
    let lib = system.var("LIB");
    if include.is_empty() || lib.is_empty() {
        let sdk = match sdk(system, &roots, target_arch) {
            Some(sdk) => sdk,
            None => {
                return Err(cat(&[
                    "MSVC ",
                    tools.version,
                    " is installed in ",
                    tools.install,
                    ", but no Windows 10 or 11 SDK with its ucrt and um headers and ",
                    target_arch,
                    " libraries was found under Program Files\\Windows Kits\\10. ",
                    INSTALL,
                    " An SDK can also be added to an installation with the Visual Studio \
                     Installer, or INCLUDE and LIB set by hand.",
                ]))
            }
        };
        let (kits, version) = sdk;
        if include.is_empty() {
            let headers = cat(&[kits, "\\Include\\", version, "\\"]);
            env.push((
                "INCLUDE",
                cat(&[
                    tools.dir,
                    "\\include;",
                    headers,
                    "ucrt;",
                    headers,
                    "um;",
                    headers,
                    "shared",
                ]),
            ));
        }
        if lib.is_empty() {
            let libs = cat(&[kits, "\\Lib\\", version, "\\"]);
            env.push((
                "LIB",
                cat(&[
                    tools.dir,
                    "\\lib\\",
                    target_arch,
                    ";",
                    libs,
                    "ucrt\\",
                    target_arch,
                    ";",
                    libs,
                    "um\\",
                    target_arch,
                ]),
            ));
        }
    }
    // The compiler loads DLLs from its folder, and a cross compiler some
    // from the host's own: both go first on PATH.
    let mut path = tools.bin;
    if !eq(tools.host_bin.as_bytes(), tools.bin.as_bytes()) {
        path = cat(&[path, ";", tools.host_bin]);
    }
    let inherited = system.var("PATH");
    if !inherited.is_empty() {
        path = cat(&[path, ";", inherited]);
    }
    env.push(("PATH", path));
    Ok(Msvc::Installed(Toolchain {
        cl: cat(&[tools.bin, "\\cl.exe"]),
        lib: cat(&[tools.bin, "\\lib.exe"]),
        env: env.leak(),
    }))
}

/// The environment variables `find` reads, for `cargo:rerun-if-env-changed`
/// (`PATH` aside: it changes too often to rerun on).
pub const VARS: &[&str] = &[
    "VCINSTALLDIR",
    "VCToolsInstallDir",
    "INCLUDE",
    "LIB",
    "ProgramFiles",
    "ProgramFiles(x86)",
];

/// One toolset of one installation.
struct Tools {
    install: &'static str,
    version: &'static str,
    /// `VC\Tools\MSVC\<version>`.
    dir: &'static str,
    /// The folder of `cl.exe` and `lib.exe`.
    bin: &'static str,
    /// The host's own tools of the same toolset.
    host_bin: &'static str,
}

/// The installation's default toolset (what a Developer Prompt would set
/// up), else its newest, that has the tools for `target` run on `host`.
fn toolset(system: &dyn System, install: &'static str, host: &str, target: &str) -> Option<Tools> {
    let msvc = cat(&[install, "\\VC\\Tools\\MSVC"]);
    let mut versions = ManuallyDrop::new(Vec::new());
    let default = trim(system.read(cat(&[
        install,
        "\\VC\\Auxiliary\\Build\\Microsoft.VCToolsVersion.default.txt",
    ])));
    if !default.is_empty() {
        versions.push(default);
    }
    let mut installed = sorted_versions(system.dirs(msvc));
    versions.append(&mut installed);
    // A 64-bit Windows runs the 32-bit tools, and Windows on Arm the x64
    // ones.
    let hosts: &[&str] = match host.as_bytes() {
        b"x64" => &["x64", "x86"],
        b"arm64" => &["arm64", "x64"],
        _ => &["x86"],
    };
    for &version in versions.iter() {
        let dir = cat(&[msvc, "\\", version]);
        for host in hosts {
            let bin = cat(&[dir, "\\bin\\Host", host, "\\", target]);
            if system.is_file(cat(&[bin, "\\cl.exe"])) && system.is_file(cat(&[bin, "\\lib.exe"])) {
                return Some(Tools {
                    install,
                    version,
                    dir,
                    bin,
                    host_bin: cat(&[dir, "\\bin\\Host", host, "\\", host]),
                });
            }
        }
    }
    None
}

/// The newest Windows 10/11 SDK that has the headers and the `target`
/// libraries the core needs: its folder and version. An SDK whose install
/// stopped part way (a version folder without `um`, say) is passed over.
fn sdk(
    system: &dyn System,
    roots: &[&'static str],
    target: &str,
) -> Option<(&'static str, &'static str)> {
    for root in roots {
        let kits = cat(&[root, "\\Windows Kits\\10"]);
        let versions = sorted_versions(system.dirs(cat(&[kits, "\\Include"])));
        for &version in versions.iter() {
            let headers = cat(&[kits, "\\Include\\", version, "\\"]);
            let libs = cat(&[kits, "\\Lib\\", version, "\\"]);
            let complete = starts_with(version.as_bytes(), b"10.")
                && system.is_dir(cat(&[headers, "ucrt"]))
                && system.is_dir(cat(&[headers, "um"]))
                && system.is_dir(cat(&[headers, "shared"]))
                && system.is_dir(cat(&[libs, "ucrt\\", target]))
                && system.is_dir(cat(&[libs, "um\\", target]));
            if complete {
                return Some((kits, version));
            }
        }
    }
    None
}

/// `ProgramFiles(x86)`, where vswhere and the SDKs are, then
/// `ProgramFiles`, where 64-bit Visual Studio installs; each once.
fn program_files(system: &dyn System) -> List<&'static str> {
    let mut roots: List<&str> = ManuallyDrop::new(Vec::new());
    let names: &[&str] = &["ProgramFiles(x86)", "ProgramFiles"];
    for name in names {
        let root = system.var(name);
        let known = roots.len() == 1 && eq(roots[0].as_bytes(), root.as_bytes());
        if !root.is_empty() && !known {
            roots.push(root);
        }
    }
    roots
}

/// Whether `program` is in one of the folders of `PATH`.
fn on_path(system: &dyn System, program: &str) -> bool {
    let path = system.var("PATH");
    let bytes = path.as_bytes();
    let mut start = 0;
    while start < bytes.len() {
        let mut end = start;
        while end < bytes.len() && bytes[end] != b';' {
            end += 1;
        }
        let mut folder = slice(path, start, end);
        // A folder with a `;` in its name is written quoted.
        if folder.len() >= 2 && starts_with(folder.as_bytes(), b"\"") {
            folder = slice(folder, 1, folder.len() - 1);
        }
        if !folder.is_empty() && system.is_file(cat(&[folder, "\\", program])) {
            return true;
        }
        start = end + 1;
    }
    false
}

/// The folder names MSVC uses for a Rust triple's architecture.
fn arch(triple: &str) -> Option<&'static str> {
    let triple = triple.as_bytes();
    if starts_with(triple, b"x86_64") {
        Some("x64")
    } else if starts_with(triple, b"i686") || starts_with(triple, b"i586") {
        Some("x86")
    } else if starts_with(triple, b"aarch64") || starts_with(triple, b"arm64") {
        Some("arm64")
    } else if starts_with(triple, b"thumbv7a") || starts_with(triple, b"armv7") {
        Some("arm")
    } else {
        None
    }
}

/// The lines of a program's output, trimmed, empty ones and ones that are
/// not UTF-8 left out.
fn lines(output: &'static [u8]) -> List<&'static str> {
    let mut lines = ManuallyDrop::new(Vec::new());
    let mut start = 0;
    while start < output.len() {
        let mut end = start;
        while end < output.len() && output[end] != b'\n' {
            end += 1;
        }
        let line = trim(&output[start..end]);
        if !line.is_empty() {
            lines.push(line);
        }
        start = end + 1;
    }
    lines
}

/// `text` without surrounding whitespace, as a string (empty if it is not
/// UTF-8).
fn trim(text: &'static [u8]) -> &'static str {
    let mut start = 0;
    let mut end = text.len();
    while start < end && is_space(text[start]) {
        start += 1;
    }
    while end > start && is_space(text[end - 1]) {
        end -= 1;
    }
    match std::str::from_utf8(&text[start..end]) {
        Ok(text) => text,
        Err(_) => "",
    }
}

/// The names that are versions (they start with a digit), newest first.
fn sorted_versions(names: List<&'static str>) -> List<&'static str> {
    let mut versions = ManuallyDrop::new(Vec::new());
    for name in names.iter() {
        let first = name.as_bytes().first();
        if matches!(first, Some(b'0'..=b'9')) {
            versions.push(*name);
        }
    }
    let mut i = 1;
    while i < versions.len() {
        let mut j = i;
        while j > 0 && newer(versions[j], versions[j - 1]) {
            versions.swap(j, j - 1);
            j -= 1;
        }
        i += 1;
    }
    versions
}

/// Whether version `a` is newer than `b`, comparing dot-separated numbers
/// (`14.40` is newer than `14.9`).
pub fn newer(a: &str, b: &str) -> bool {
    let (a, b) = (a.as_bytes(), b.as_bytes());
    let (mut i, mut j) = (0, 0);
    while i < a.len() || j < b.len() {
        let (mut x, mut y) = (0u64, 0u64);
        while i < a.len() && a[i] != b'.' {
            if a[i] >= b'0' && a[i] <= b'9' && x < 1 << 40 {
                x = x * 10 + (a[i] - b'0') as u64;
            }
            i += 1;
        }
        while j < b.len() && b[j] != b'.' {
            if b[j] >= b'0' && b[j] <= b'9' && y < 1 << 40 {
                y = y * 10 + (b[j] - b'0') as u64;
            }
            j += 1;
        }
        if x != y {
            return x > y;
        }
        i += 1;
        j += 1;
    }
    false
}
