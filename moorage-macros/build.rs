//! Compiles the C++ core into a static library that the macro crate links.
//!
//! The core's sources are grouped into a fixed set of translation units
//! (`core/units/macro_*.cpp`): each C++ translation unit pays a fixed cost
//! for the standard headers, so a few larger units build much faster than
//! one per source file. They are compiled in parallel as far as cargo's
//! jobserver allows (`build/jobserver.rs`).
//!
//! The script sits on the critical path of every user's cold build, so the
//! compiles start first: the Rust compiler's version is asked while they
//! run, the compiler's own only when a command line depends on it, the
//! C++ runtime's probes run in the time the last unit leaves, and the
//! archive is one the archiver writes without reading the objects
//! (`flags::archive_args`).
//!
//! The compiler runs in the core's folder and sees only relative paths, so
//! neither the objects nor a compiler cache's keys depend on where the
//! sources lie; the archive is written without timestamps. The command
//! lines are pure functions (`build/flags.rs`).
//!
//! This script is compiled before anything else in every user's build, and
//! what that costs is mostly the code generated for the generic and inline
//! `std` items it uses and for the destructors of what it owns. So strings
//! are leaked as `&'static str` (the process is short-lived), commands and
//! lists sit in `ManuallyDrop`, every program is started by one function,
//! and text is handled with byte loops rather than iterator chains,
//! `format!` or `str`'s pattern machinery.

// `matches!` where clippy suggests `Option::is_some`: one more generic
// function compiled into the script.
#![allow(clippy::redundant_pattern_matching)]

#[path = "build/flags.rs"]
mod flags;
#[path = "build/jobserver.rs"]
mod jobserver;
// Only Windows runs MSVC; elsewhere the search would only cost compile time.
#[cfg(windows)]
#[path = "build/msvc.rs"]
mod msvc;

use std::env;
use std::fs::{self, File};
use std::io::Write;
use std::mem::{forget, ManuallyDrop};
use std::process::{self, Child, Command, Stdio};
use std::time::Duration;

use flags::{cat, leak, Runtime};
use jobserver::Jobserver;

/// The folders of the core that only its CMake build uses, which the
/// package leaves out: every other folder holds sources of the library.
const CMAKE_ONLY: &[&str] = &["tests", "tools", "fuzz"];

/// The tools read from the environment (see `flags::tool_vars`).
const TOOLS: &[&str] = &["CXX", "CXXFLAGS", "AR"];

/// Further variables the command lines follow.
const VARS: &[&str] = &["RUSTC_WRAPPER", "MACOSX_DEPLOYMENT_TARGET"];

/// How often running compilers are polled: they take seconds, and polling
/// is what lets tokens be taken and given back while they run.
const POLL: Duration = Duration::from_millis(1);

/// A list that is never dropped.
type List<T> = ManuallyDrop<Vec<T>>;

/// One program to run: its arguments (the program first), its working
/// folder, variables set for it, and the file that takes its output (none:
/// discarded).
struct Job {
    args: List<&'static str>,
    dir: &'static str,
    env: Env,
    log: Option<&'static str>,
    child: Option<ManuallyDrop<Child>>,
    /// Whether it was started, and whether the program could be run.
    tried: bool,
    spawned: bool,
    ok: bool,
}

fn main() {
    let out_dir = var("OUT_DIR");
    let core = cat(&[var("CARGO_MANIFEST_DIR"), "/core"]);
    let host = var("HOST");
    let target = var("TARGET");
    // The Rust compiler's version decides what the generated code may use;
    // it is asked first, and answers while the core compiles. Cargo always
    // names it.
    let rustc = env_var("RUSTC");
    let log = Some(cat(&[out_dir, "/rustc-version.log"]));
    let mut rustc_version = job(
        &[if rustc.is_empty() { "rustc" } else { rustc }],
        &[&["-vV"]],
        out_dir,
        log,
    );
    start(&mut rustc_version);

    let (cxx_default, mut ar_default, tool_env) = match installed_msvc(host, target, out_dir) {
        Some(tools) => tools,
        None => (flags::default_compiler(target), "", &[] as &[_]),
    };
    let cxx = words(tool("CXX", host), cxx_default);
    let compiler = compiler_name(&cxx);
    let opt_level = env_var("OPT_LEVEL");
    // The compiler is not asked for its version unless a command line
    // depends on it: a compiler that cannot be run is found by the first
    // compile.
    let version = if flags::needs_version(compiler, target, opt_level) {
        let log = Some(cat(&[out_dir, "/version.log"]));
        let mut check = job(&cxx, &[&["--version"]], out_dir, log);
        check.env = tool_env;
        let version = finish(&mut check);
        if !check.ok {
            cannot_run(&cxx);
        }
        version
    } else {
        b""
    };
    let family = &flags::family(compiler, target, version);
    let wrapper = env_var("RUSTC_WRAPPER");
    let cxx =
        if flags::eq(flags::stem(wrapper).as_bytes(), b"sccache") && !flags::is_wrapper(cxx[0]) {
            let mut wrapped = ManuallyDrop::new(Vec::new());
            wrapped.push(wrapper);
            add(&mut wrapped, &cxx);
            wrapped
        } else {
            cxx
        };
    let cxxflags = words(tool("CXXFLAGS", host), "");
    if ar_default.is_empty() {
        ar_default = flags::default_archiver(family);
    }
    let ar = words(tool("AR", host), ar_default);
    let features = cat(&[",", env_var("CARGO_CFG_TARGET_FEATURE"), ","]);
    let crt_static = flags::contains(features.as_bytes(), ",crt-static,");
    let stdlib_vars: &[&str] = &flags::stdlib_vars(target, host);
    let cxxstdlib = first_set(stdlib_vars);

    let units = collect_units(core);
    let runtime = &flags::runtime(family, target, cxxstdlib);
    let build = flags::Build {
        family,
        target,
        opt_level,
        debug: env_var("DEBUG"),
        crt_static,
        core,
        macos_version: env_var("MACOSX_DEPLOYMENT_TARGET"),
    };
    let compile = flags::compile_args(&build, false);
    let compile_hot = flags::compile_args(&build, true);
    let mut jobs: List<Job> = ManuallyDrop::new(Vec::new());
    let mut objects: List<&str> = ManuallyDrop::new(Vec::new());
    let all_units: &[_] = &units;
    let mut u = 0;
    while u < all_units.len() {
        let unit = &all_units[u];
        u += 1;
        let object = flags::object_file(family, unit);
        objects.push(object);
        let (option, path) = flags::output_args(family, cat(&[out_dir, "/", object]));
        let source: &[&str] = &[cat(&["units/", unit]), option, path];
        let mut job = job(
            &cxx,
            if flags::is_hot_unit(unit) {
                &compile_hot
            } else {
                &compile
            },
            core,
            Some(cat(&[out_dir, "/", object, ".log"])),
        );
        job.env = tool_env;
        add(&mut job.args, &cxxflags);
        add(&mut job.args, source);
        jobs.push(job);
    }
    // Whether the static libstdc++ links into a shared object, and where
    // it is: after the units, in what time the last of them leaves.
    let probe = cat(&[out_dir, "/static_runtime_probe.cpp"]);
    if matches!(runtime, Runtime::LibStdCxx) && write(probe, flags::PROBE_SOURCE.as_bytes()) {
        jobs.push(job(&cxx, &[&cxxflags, flags::PROBE_ARGS], out_dir, None));
        let log = Some(cat(&[out_dir, "/print.log"]));
        let print = &["-print-file-name=libstdc++.a"];
        jobs.push(job(&cxx, &[&cxxflags, print], out_dir, log));
    }

    let num_jobs = flags::parse_jobs(env_var("NUM_JOBS"));
    let mut tokens = ManuallyDrop::new(Jobserver::new(env_var("CARGO_MAKEFLAGS"), num_jobs));
    run(&mut jobs, &mut tokens);

    // What cargo is told, written at the end: a build that fails says
    // nothing else.
    let mut lines: List<u8> = ManuallyDrop::new(Vec::new());
    // Jobs start in order, and none after one that failed: the first unit
    // that did not succeed is one that ran, or could not be run.
    let unit_jobs: &[_] = &jobs[..units.len()];
    let mut j = 0;
    while j < unit_jobs.len() {
        let job = &unit_jobs[j];
        j += 1;
        if job.tried && !job.spawned {
            cannot_run(&cxx);
        }
        let text = read(job.log);
        if !job.ok {
            forget(std::io::stderr().write_all(text));
            fail(&["the C++ core failed to compile: ", joined(&job.args)]);
        }
        // Warnings, line by line.
        let mut start = 0;
        while start < text.len() {
            let mut end = start;
            while end < text.len() && text[end] != b'\n' {
                end += 1;
            }
            if end > start {
                emit_bytes(&mut lines, &[b"cargo:warning=", &text[start..end]]);
            }
            start = end + 1;
        }
    }

    forget(fs::remove_file(cat(&[
        out_dir,
        "/",
        flags::library_file(family),
    ])));
    let log = Some(cat(&[out_dir, "/ar.log"]));
    let mut archive = job(
        &ar,
        &[flags::archive_args(family, target), &objects],
        out_dir,
        log,
    );
    archive.env = tool_env;
    finish(&mut archive);
    if !archive.ok {
        forget(std::io::stderr().write_all(read(archive.log)));
        fail(&[
            "creating the core's static library failed: ",
            joined(&archive.args),
        ]);
    }

    emit(&mut lines, &["cargo:rerun-if-changed=build.rs"]);
    emit(&mut lines, &["cargo:rerun-if-changed=build"]);
    let modules = list(core, true);
    let folders: &[_] = &modules;
    let mut m = 0;
    while m < folders.len() {
        let module = &folders[m];
        m += 1;
        let mut cmake_only = false;
        let cmake: &[_] = CMAKE_ONLY;
        let mut c = 0;
        while c < cmake.len() {
            let name = &cmake[c];
            c += 1;
            cmake_only |= flags::eq(module.as_bytes(), name.as_bytes());
        }
        if !cmake_only {
            emit(&mut lines, &["cargo:rerun-if-changed=core/", module]);
        }
    }
    let tools: &[_] = TOOLS;
    let mut t = 0;
    while t < tools.len() {
        rerun_if_env_changed(&mut lines, &flags::tool_vars(tools[t], host));
        t += 1;
    }
    rerun_if_env_changed(&mut lines, stdlib_vars);
    rerun_if_env_changed(&mut lines, VARS);
    rerun_if_msvc_changed(&mut lines, target);

    emit(&mut lines, &["cargo:rustc-link-search=native=", out_dir]);
    emit(&mut lines, &[flags::link_kind(family, target)]);
    match runtime {
        Runtime::Msvc => {}
        Runtime::Named(name) => {
            if !name.is_empty() {
                emit(&mut lines, &["cargo:rustc-link-lib=", name]);
            }
        }
        Runtime::LibCxx => emit(&mut lines, &["cargo:rustc-link-lib=dylib=c++"]),
        Runtime::LibStdCxx => {
            let probe_linked = jobs.len() > units.len() && jobs[units.len()].ok;
            let print = &jobs[jobs.len() - 1];
            let path = if probe_linked && print.ok {
                flags::trim_end(read(print.log))
            } else {
                b""
            };
            match std::str::from_utf8(path) {
                Ok(path) if std::path::Path::new(path).is_absolute() && exists(path) => {
                    emit(
                        &mut lines,
                        &["cargo:rustc-link-search=native=", flags::parent(path)],
                    );
                    emit(&mut lines, &["cargo:rustc-link-lib=static=stdc++"]);
                }
                _ => emit(&mut lines, &["cargo:rustc-link-lib=dylib=stdc++"]),
            }
        }
    }

    // A compiler that could not be asked is taken for an old one.
    while !ended(&mut rustc_version) {
        std::thread::sleep(POLL);
    }
    let rustc_version = if rustc_version.ok {
        read(rustc_version.log)
    } else {
        b""
    };
    if flags::rustc_at_least(rustc_version, flags::DIAGNOSTIC_NAMESPACE) {
        emit(
            &mut lines,
            &["cargo:rustc-cfg=moorage_diagnostic_namespace"],
        );
    }
    if flags::rustc_at_least(rustc_version, flags::CHECK_CFG) {
        emit(
            &mut lines,
            &["cargo:rustc-check-cfg=cfg(moorage_diagnostic_namespace)"],
        );
    }
    forget(std::io::stdout().write_all(&lines));
}

/// Ends the build when the compiler could not be run, with what to install.
fn cannot_run(cxx: &[&str]) -> ! {
    fail(&[
        "moorage-macros compiles its core with a C++17 compiler, and this one could not be run: ",
        joined(cxx),
        "\nInstall one (Debian or Ubuntu: `apt-get install g++`; Fedora: `dnf install \
         gcc-c++`; macOS: `xcode-select --install`; Windows: the Visual Studio Build \
         Tools with the 'Desktop development with C++' workload), or set CXX (HOST_CXX \
         when cross-compiling) to the path of a C++17 compiler.",
    ])
}

/// An environment for the tools.
type Env = &'static [(&'static str, &'static str)];

/// Outside a Developer Prompt, MSVC is looked for where Visual Studio
/// installs it (`build/msvc.rs`), unless a variable names the compiler:
/// then the compiler, the archiver, and the variables they need.
#[cfg(windows)]
fn installed_msvc(
    host: &str,
    target: &str,
    out_dir: &'static str,
) -> Option<(&'static str, &'static str, Env)> {
    if !flags::contains(target.as_bytes(), "msvc") || !tool("CXX", host).is_empty() {
        return None;
    }
    match msvc::find(&Machine { out_dir }, host, target) {
        Ok(msvc::Msvc::Environment) => None,
        Ok(msvc::Msvc::Installed(tools)) => Some((tools.cl, tools.lib, tools.env)),
        Err(reason) => fail(&[
            "moorage-macros compiles its core with a C++17 compiler, and none was found: ",
            reason,
        ]),
    }
}

#[cfg(not(windows))]
fn installed_msvc(_: &str, _: &str, _: &str) -> Option<(&'static str, &'static str, Env)> {
    None
}

/// The variables the search for MSVC reads (`build/msvc.rs`).
#[cfg(windows)]
fn rerun_if_msvc_changed(lines: &mut List<u8>, target: &str) {
    if flags::contains(target.as_bytes(), "msvc") {
        rerun_if_env_changed(lines, msvc::VARS);
    }
}

#[cfg(not(windows))]
fn rerun_if_msvc_changed(_: &mut List<u8>, _: &str) {}

/// The lines that rerun the script when one of the variables changes.
fn rerun_if_env_changed(lines: &mut List<u8>, names: &[&str]) {
    let mut i = 0;
    while i < names.len() {
        emit(lines, &["cargo:rerun-if-env-changed=", names[i]]);
        i += 1;
    }
}

/// Adds one line for cargo.
fn emit(lines: &mut List<u8>, parts: &[&str]) {
    let mut p = 0;
    while p < parts.len() {
        let part = &parts[p];
        p += 1;
        lines.extend_from_slice(part.as_bytes());
    }
    lines.push(b'\n');
}

fn emit_bytes(lines: &mut List<u8>, parts: &[&[u8]]) {
    let mut p = 0;
    while p < parts.len() {
        let part = &parts[p];
        p += 1;
        lines.extend_from_slice(part);
    }
    lines.push(b'\n');
}

/// Reports an error and ends the build script.
fn fail(parts: &[&str]) -> ! {
    forget(std::io::stderr().write_all(cat(&["error: ", cat(parts), "\n"]).as_bytes()));
    process::exit(1);
}

/// A variable cargo sets for build scripts.
fn var(name: &str) -> &'static str {
    match env::var(name) {
        Ok(value) => leak(value),
        Err(error) => {
            forget(error);
            fail(&["cargo did not set ", name])
        }
    }
}

/// A variable, empty when unset.
fn env_var(name: &str) -> &'static str {
    match env::var(name) {
        Ok(value) => leak(value),
        Err(error) => {
            forget(error);
            ""
        }
    }
}

/// The first of the variables that name a host tool (`flags::tool_vars`)
/// that is set, if empty: `HOST_CXXFLAGS=` overrides a target's `CXXFLAGS`.
fn tool(name: &str, host: &str) -> &'static str {
    let vars: &[&str] = &flags::tool_vars(name, host);
    if let Some(value) = first_set(vars) {
        return value;
    }
    ""
}

/// The value of the first of `vars` that is set, if empty.
fn first_set(vars: &[&str]) -> Option<&'static str> {
    let mut v = 0;
    while v < vars.len() {
        let var = &vars[v];
        v += 1;
        match env::var(*var) {
            Ok(value) => return Some(leak(value)),
            Err(error) => forget(error),
        }
    }
    None
}

/// A command as its words, the program first, then leading arguments as in
/// `CXX="ccache g++"`, unless the whole text names a file (a path with
/// spaces); `default` when there are none.
fn words(value: &'static str, default: &'static str) -> List<&'static str> {
    let mut words = ManuallyDrop::new(Vec::new());
    if exists(value) {
        words.push(value);
        return words;
    }
    let texts: &[&str] = &[value, default];
    let mut t = 0;
    while t < texts.len() {
        let text = &texts[t];
        t += 1;
        let bytes = text.as_bytes();
        let mut start = 0;
        while start < bytes.len() {
            let mut end = start;
            while end < bytes.len() && !flags::is_space(bytes[end]) {
                end += 1;
            }
            if end > start {
                words.push(flags::slice(text, start, end));
            }
            start = end + 1;
        }
        if !words.is_empty() {
            break;
        }
    }
    words
}

/// The compiler itself, behind any cache or distributor.
fn compiler_name(cxx: &[&'static str]) -> &'static str {
    let mut w = 0;
    while w < cxx.len() {
        let word = &cxx[w];
        w += 1;
        if !flags::is_wrapper(word) {
            return word;
        }
    }
    cxx[cxx.len() - 1]
}

fn joined(words: &[&str]) -> &'static str {
    let mut parts = ManuallyDrop::new(Vec::new());
    let mut w = 0;
    while w < words.len() {
        let word = &words[w];
        w += 1;
        if !parts.is_empty() {
            parts.push(" ");
        }
        parts.push(*word);
    }
    cat(&parts)
}

fn add(list: &mut List<&'static str>, items: &[&'static str]) {
    let mut i = 0;
    while i < items.len() {
        let item = &items[i];
        i += 1;
        if !item.is_empty() {
            list.push(item);
        }
    }
}

/// A job running `program` with the argument lists in `dir`, its output
/// going to `log` (or nowhere).
fn job(
    program: &[&'static str],
    args: &[&[&'static str]],
    dir: &'static str,
    log: Option<&'static str>,
) -> Job {
    let mut list = ManuallyDrop::new(Vec::new());
    add(&mut list, program);
    let lists: &[_] = args;
    let mut a = 0;
    while a < lists.len() {
        let args = &lists[a];
        a += 1;
        add(&mut list, args);
    }
    Job {
        args: list,
        dir,
        env: &[],
        log,
        child: None,
        tried: false,
        spawned: false,
        ok: false,
    }
}

/// Starts a job.
fn start(job: &mut Job) -> bool {
    let mut command = ManuallyDrop::new(Command::new(job.args[0]));
    let args: &[_] = &job.args[1..];
    let mut a = 0;
    while a < args.len() {
        let arg = &args[a];
        a += 1;
        command.arg(*arg);
    }
    command.current_dir(job.dir);
    // Apple's `ar` writes reproducible archives when asked this way; the
    // variable means nothing to other programs.
    command.env("ZERO_AR_DATE", "1");
    let vars: &[_] = job.env;
    let mut v = 0;
    while v < vars.len() {
        let (name, value) = &vars[v];
        v += 1;
        command.env(name, value);
    }
    if let Some(log) = job.log {
        // Into a file rather than a pipe: nothing reads while the compilers
        // run. MSVC writes its messages to stdout.
        // Files are never closed here (see the top of this file): the
        // command, which is never dropped either, keeps them.
        let log = match File::create(log) {
            Ok(log) => ManuallyDrop::new(log),
            Err(error) => {
                forget(error);
                return false;
            }
        };
        let out = match log.try_clone() {
            Ok(out) => ManuallyDrop::new(out),
            Err(error) => {
                forget(error);
                return false;
            }
        };
        command.stdout(Stdio::from(ManuallyDrop::into_inner(out)));
        command.stderr(Stdio::from(ManuallyDrop::into_inner(log)));
    } else {
        command.stdout(Stdio::null()).stderr(Stdio::null());
    }
    job.tried = true;
    match command.spawn() {
        Ok(child) => {
            job.child = Some(ManuallyDrop::new(child));
            job.spawned = true;
        }
        Err(error) => {
            forget(error);
            // The reason goes where the program's messages would have.
            if let Some(log) = job.log {
                write(
                    log,
                    cat(&["could not run `", job.args[0], "`\n"]).as_bytes(),
                );
            }
        }
    }
    job.spawned
}

/// Whether a started job has ended; records whether it succeeded.
fn ended(job: &mut Job) -> bool {
    let child = match &mut job.child {
        Some(child) => child,
        None => return true,
    };
    let ok = match child.try_wait() {
        Ok(None) => return false,
        Ok(Some(status)) => status.success(),
        Err(error) => {
            forget(error);
            false
        }
    };
    job.ok = ok;
    job.child = None;
    true
}

/// Runs one job to its end on the script's own token; returns its output.
fn finish(job: &mut Job) -> &'static [u8] {
    if start(job) {
        while !ended(job) {
            std::thread::sleep(POLL);
        }
    }
    read(job.log)
}

/// Runs the jobs, one on the script's own token and each further one on a
/// token from the jobserver. After a unit fails, or a program cannot be
/// started, no further job starts; every token taken has been given back
/// when this returns.
fn run(jobs: &mut [Job], tokens: &mut Jobserver) {
    let mut next = 0;
    let mut running = 0;
    let mut stop = false;
    loop {
        while next < jobs.len() && !stop && (running == 0 || tokens.try_acquire()) {
            if start(&mut jobs[next]) {
                running += 1;
            } else {
                if running > 0 {
                    tokens.release();
                }
                stop = true;
            }
            next += 1;
        }
        if running == 0 {
            return;
        }
        std::thread::sleep(POLL);
        let started: &mut [_] = &mut jobs[..next];
        let mut j = 0;
        while j < started.len() {
            let job = &mut started[j];
            j += 1;
            if matches!(job.child, Some(_)) && ended(job) {
                running -= 1;
                // A unit failed: its messages are in its log.
                stop |= !job.ok && matches!(job.log, Some(_));
                // The last program running holds the script's own token.
                if running > 0 {
                    tokens.release();
                }
            }
        }
    }
}

/// A file's bytes, empty if it cannot be read (or `path` is `None`).
fn read(path: Option<&str>) -> &'static [u8] {
    let path = match path {
        Some(path) => path,
        None => return b"",
    };
    match fs::read(path) {
        Ok(bytes) => bytes.leak(),
        Err(error) => {
            forget(error);
            b""
        }
    }
}

fn write(path: &str, bytes: &[u8]) -> bool {
    match fs::write(path, bytes) {
        Ok(()) => true,
        Err(error) => {
            forget(error);
            false
        }
    }
}

fn exists(path: &str) -> bool {
    !path.is_empty()
        && match fs::metadata(path) {
            Ok(metadata) => metadata.is_file(),
            Err(error) => {
                forget(error);
                false
            }
        }
}

/// Whether `a` sorts before `b`, byte by byte.
fn before(a: &str, b: &str) -> bool {
    let (a, b) = (a.as_bytes(), b.as_bytes());
    let mut i = 0;
    while i < a.len() && i < b.len() {
        if a[i] != b[i] {
            return a[i] < b[i];
        }
        i += 1;
    }
    a.len() < b.len()
}

/// The names of a folder's subfolders (`folders`) or other entries, empty
/// if it cannot be read; names that are not Unicode are left out.
fn list(dir: &str, folders: bool) -> List<&'static str> {
    let mut names: List<&str> = ManuallyDrop::new(Vec::new());
    let mut entries = match fs::read_dir(dir) {
        Ok(entries) => ManuallyDrop::new(entries),
        Err(error) => {
            forget(error);
            return names;
        }
    };
    // Not a `for` loop: that would instantiate `IntoIterator` for it.
    #[allow(clippy::while_let_on_iterator)]
    while let Some(entry) = entries.next() {
        let entry = match entry {
            Ok(entry) => ManuallyDrop::new(entry),
            Err(error) => {
                forget(error);
                continue;
            }
        };
        let is_dir = match entry.file_type() {
            Ok(kind) => kind.is_dir(),
            Err(error) => {
                forget(error);
                continue;
            }
        };
        let name = ManuallyDrop::new(entry.file_name());
        if let Some(name) = name.to_str() {
            if is_dir == folders {
                names.push(cat(&[name]));
            }
        }
    }
    names
}

/// The translation units of the library, `core/units/macro_*.cpp`, by
/// name, in a stable order: a fixed split, whatever the number of jobs.
fn collect_units(core: &str) -> List<&'static str> {
    let dir = cat(&[core, "/units"]);
    let mut units: List<&str> = ManuallyDrop::new(Vec::new());
    let names = list(dir, false);
    let names: &[_] = &names;
    let mut n = 0;
    while n < names.len() {
        let name = &names[n];
        n += 1;
        if flags::is_unit(name) {
            units.push(name);
        }
    }
    // A handful of names: an insertion sort is all it takes.
    let mut i = 1;
    while i < units.len() {
        let mut j = i;
        while j > 0 && before(units[j], units[j - 1]) {
            let unit = units[j];
            units[j] = units[j - 1];
            units[j - 1] = unit;
            j -= 1;
        }
        i += 1;
    }
    if units.is_empty() {
        fail(&["no translation units found under ", dir]);
    }
    units
}

/// The machine, as the search for MSVC sees it (`build/msvc.rs`).
#[cfg(windows)]
struct Machine {
    out_dir: &'static str,
}

#[cfg(windows)]
impl msvc::System for Machine {
    fn var(&self, name: &str) -> &'static str {
        env_var(name)
    }

    fn is_file(&self, path: &str) -> bool {
        exists(path)
    }

    fn is_dir(&self, path: &str) -> bool {
        match fs::metadata(path) {
            Ok(metadata) => metadata.is_dir(),
            Err(error) => {
                forget(error);
                false
            }
        }
    }

    fn dirs(&self, path: &str) -> List<&'static str> {
        list(path, true)
    }

    fn read(&self, path: &str) -> &'static [u8] {
        read(Some(path))
    }

    fn run(&self, program: &'static str, args: &[&'static str]) -> Option<&'static [u8]> {
        let log = Some(cat(&[self.out_dir, "/vswhere.log"]));
        let mut job = job(&[program], &[args], self.out_dir, log);
        let output = finish(&mut job);
        if job.ok {
            Some(output)
        } else {
            None
        }
    }
}
