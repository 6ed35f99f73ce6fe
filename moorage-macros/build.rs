//! Compiles the C++ core into a static library that the macro crate links.
//!
//! The core's sources are grouped into a fixed set of translation units
//! (`core/units/macro_*.cpp`), compiled in parallel: each C++ translation
//! unit pays a fixed cost for the standard headers, so a few larger units
//! build much faster than one per source file.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{self, Child, Command, Stdio};

/// The folders of the core that make up the library; the CMake build of the
/// core compiles the same translation units (`core/units/macro_*.cpp`).
const MODULES: &[&str] = &[
    "units",
    "token",
    "syntax",
    "quote",
    "utils",
    "moorage",
    "pinned_drop",
    "lib",
];

/// Cargo hands build scripts of proc-macro crates `OPT_LEVEL=0` in every
/// profile, so the level is chosen here. `-Og` builds a third faster than
/// `-O1` and runs within a few percent of it; `-O0` would build another
/// fifth faster but make every expansion about four times slower, in every
/// user's build.
const OPT_LEVEL: &str = "-Og";

fn main() {
    let manifest_dir = PathBuf::from(env_var("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env_var("OUT_DIR"));
    let core = manifest_dir.join("core");

    // First, so that a missing compiler is the one thing the build says.
    let cxx = env::var_os("CXX").unwrap_or_else(|| OsString::from("c++"));
    check_compiler(&cxx);

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=AR");
    for module in MODULES {
        println!("cargo:rerun-if-changed=core/{module}");
    }

    let units = collect_units(&core);

    let target = env::var("TARGET").unwrap_or_default();
    let apple = target.contains("apple");
    // The probe for a static C++ runtime runs beside the compilers; it is tiny.
    let probe = (!apple).then(|| start_static_runtime_probe(&cxx, &out_dir));

    let mut objects = Vec::new();
    let mut running: Vec<(Child, PathBuf)> = Vec::new();
    for unit in &units {
        let object = out_dir.join(unit.file_name().expect("unit name")).with_extension("o");
        let child = Command::new(&cxx)
            .args([
                "-std=c++20",
                OPT_LEVEL,
                "-g0",
                "-fPIC",
                "-fvisibility=hidden",
            ])
            .args(["-Wall", "-Wextra", "-Wpedantic"])
            .arg("-I")
            .arg(&core)
            .arg("-c")
            .arg(unit)
            .arg("-o")
            .arg(&object)
            .stderr(Stdio::piped())
            .spawn()
            .unwrap_or_else(|e| fail(&format!("could not run the C++ compiler: {e}")));
        running.push((child, unit.clone()));
        objects.push(object);
    }
    for (child, unit) in running {
        let output = child
            .wait_with_output()
            .unwrap_or_else(|e| fail(&format!("the C++ compiler did not finish: {e}")));
        let stderr = String::from_utf8_lossy(&output.stderr);
        if !output.status.success() {
            fail(&format!(
                "the C++ core failed to compile ({}):\n{stderr}",
                unit.display()
            ));
        }
        for line in stderr.lines() {
            println!("cargo:warning={line}");
        }
    }

    let library = out_dir.join("libmoorage_core.a");
    let _ = fs::remove_file(&library);
    let ar = env::var_os("AR").unwrap_or_else(|| OsString::from("ar"));
    let status = Command::new(&ar)
        .arg("crs")
        .arg(&library)
        .args(&objects)
        .status()
        .unwrap_or_else(|e| fail(&format!("could not run `{}`: {e}", ar.to_string_lossy())));
    if !status.success() {
        fail("creating the core's static library failed");
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=moorage_core");
    link_cxx_runtime(&cxx, apple, probe);
}

fn env_var(name: &str) -> OsString {
    env::var_os(name).unwrap_or_else(|| fail(&format!("cargo did not set {name}")))
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    process::exit(1);
}

fn check_compiler(cxx: &OsString) {
    let found = Command::new(cxx)
        .arg("--version")
        .stdout(Stdio::null())
        .stderr(Stdio::null())
        .status();
    if !matches!(found, Ok(status) if status.success()) {
        fail(&format!(
            "moorage-macros compiles its core with a C++20 compiler, and `{}` could not be run.\n\
             Install one (Debian or Ubuntu: `apt-get install g++`; Fedora: `dnf install gcc-c++`; \
             macOS: `xcode-select --install`), or set CXX to the path of a C++20 compiler.",
            cxx.to_string_lossy()
        ));
    }
}

/// The translation units of the library, `core/units/macro_*.cpp`, in a
/// stable order: a fixed split, whatever the number of jobs.
fn collect_units(core: &Path) -> Vec<PathBuf> {
    let dir = core.join("units");
    let mut units: Vec<PathBuf> = fs::read_dir(&dir)
        .map(|entries| {
            entries
                .flatten()
                .map(|entry| entry.path())
                .filter(|path| {
                    path.extension().is_some_and(|e| e == "cpp")
                        && path
                            .file_name()
                            .and_then(|n| n.to_str())
                            .is_some_and(|n| n.starts_with("macro_"))
                })
                .collect()
        })
        .unwrap_or_default();
    units.sort();
    if units.is_empty() {
        fail(&format!("no translation units found under {}", dir.display()));
    }
    units
}

/// Links a small shared object against the static C++ runtime. Where that
/// fails (no `libstdc++.a`, or one built without position-independent code),
/// the crate links the shared runtime instead.
fn start_static_runtime_probe(cxx: &OsString, out_dir: &Path) -> Option<Child> {
    let source = out_dir.join("static_runtime_probe.cpp");
    let probe = "namespace std { [[noreturn]] void __throw_bad_alloc(); }\n\
                 int moorage_static_runtime_probe(int x) { if (x) std::__throw_bad_alloc(); return 0; }\n";
    fs::write(&source, probe).ok()?;
    Command::new(cxx)
        .args(["-shared", "-fPIC", "-static-libstdc++", "-o"])
        .arg(out_dir.join("static_runtime_probe.so"))
        .arg(&source)
        .stdout(Stdio::null())
        .stderr(Stdio::null())
        .spawn()
        .ok()
}

fn link_cxx_runtime(cxx: &OsString, apple: bool, probe: Option<Option<Child>>) {
    if apple {
        println!("cargo:rustc-link-lib=dylib=c++");
        return;
    }
    let probe_linked = match probe {
        Some(Some(mut child)) => child.wait().is_ok_and(|status| status.success()),
        _ => false,
    };
    let archive = Command::new(cxx)
        .arg("-print-file-name=libstdc++.a")
        .output()
        .ok()
        .map(|o| PathBuf::from(String::from_utf8_lossy(&o.stdout).trim()))
        .filter(|p| p.is_absolute() && p.exists());
    match archive {
        Some(path) if probe_linked => {
            let dir = path.parent().unwrap_or(Path::new("/"));
            println!("cargo:rustc-link-search=native={}", dir.display());
            println!("cargo:rustc-link-lib=static=stdc++");
        }
        _ => println!("cargo:rustc-link-lib=dylib=stdc++"),
    }
}
