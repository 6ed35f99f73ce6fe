//! The macro crate's build script, below the level of a build: its command
//! lines (`build/flags.rs`), which hold the choices no machine here can
//! exercise (MSVC, Apple, other optimisation levels), and its jobserver
//! client (`build/jobserver.rs`) against real pipes and fifos.

#[allow(dead_code)]
#[path = "../../moorage-macros/build/flags.rs"]
mod flags;
#[allow(dead_code)]
#[path = "../../moorage-macros/build/jobserver.rs"]
mod jobserver;

use flags::{Family, Runtime};

const LINUX: &str = "x86_64-unknown-linux-gnu";
const MSVC: &str = "x86_64-pc-windows-msvc";
const MINGW: &str = "x86_64-pc-windows-gnu";
const MACOS: &str = "aarch64-apple-darwin";

fn name(family: &Family) -> &'static str {
    match family {
        Family::Gcc => "gcc",
        Family::Clang => "clang",
        Family::Msvc => "msvc",
    }
}

fn all_args(family: &Family, opt_level: &str, target: &str, crt_static: bool) -> Vec<&'static str> {
    flags::compile_args(family, opt_level, target, crt_static, false).concat()
}

#[test]
fn host_tools_are_read_host_first() {
    for (tool, host, expected) in [
        (
            "CXX",
            LINUX,
            [
                "CXX_x86_64-unknown-linux-gnu",
                "CXX_x86_64_unknown_linux_gnu",
                "HOST_CXX",
                "CXX",
            ],
        ),
        (
            "CXXFLAGS",
            "aarch64-apple-darwin",
            [
                "CXXFLAGS_aarch64-apple-darwin",
                "CXXFLAGS_aarch64_apple_darwin",
                "HOST_CXXFLAGS",
                "CXXFLAGS",
            ],
        ),
        (
            "AR",
            MSVC,
            [
                "AR_x86_64-pc-windows-msvc",
                "AR_x86_64_pc_windows_msvc",
                "HOST_AR",
                "AR",
            ],
        ),
    ] {
        assert_eq!(flags::tool_vars(tool, host), expected);
    }
}

#[test]
fn wrappers_are_recognised_by_program_name() {
    for (program, wrapper) in [
        ("ccache", true),
        ("/usr/bin/ccache", true),
        ("sccache", true),
        ("C:\\tools\\sccache.EXE", true),
        ("/opt/distcc/bin/distcc", true),
        ("g++", false),
        ("/usr/lib/ccache/g++", false),
        ("ccache-swig", false),
        ("sccache-dist", false),
        ("", false),
    ] {
        assert_eq!(flags::is_wrapper(program), wrapper, "{program}");
    }
    assert_eq!(flags::stem("C:\\VS\\bin\\cl.exe"), "cl");
    assert_eq!(flags::stem("/usr/bin/g++-12"), "g++-12");
    assert_eq!(flags::stem(".exe"), ".exe");
}

#[test]
fn family_from_name_target_and_version() {
    let gcc_version = b"g++ (Debian 12.2.0-14) 12.2.0\n" as &[u8];
    let clang_version = b"Debian clang version 14.0.6\n" as &[u8];
    let apple_version = b"Apple clang version 15.0.0 (clang-1500.3.9.4)\n" as &[u8];
    for (compiler, target, version, expected) in [
        ("g++", LINUX, gcc_version, "gcc"),
        ("c++", LINUX, gcc_version, "gcc"),
        ("/usr/bin/clang++-14", LINUX, clang_version, "clang"),
        ("c++", MACOS, apple_version, "clang"),
        ("x86_64-w64-mingw32-g++", MINGW, gcc_version, "gcc"),
        ("cl", MSVC, b"", "msvc"),
        ("cl.exe", MSVC, b"", "msvc"),
        ("C:\\VS\\bin\\Hostx64\\x64\\CL.EXE", MSVC, b"", "msvc"),
        ("clang-cl", MSVC, clang_version, "msvc"),
        // A name that says nothing takes the target's convention.
        ("cxx-from-sdk.exe", MSVC, b"", "msvc"),
        ("cxx-from-sdk", LINUX, gcc_version, "gcc"),
        // A GNU-style driver stays one on an MSVC target.
        ("clang++", MSVC, clang_version, "clang"),
    ] {
        let family = flags::family(compiler, target, version);
        assert_eq!(name(&family), expected, "{compiler} for {target}");
        let check = flags::version_args(compiler, target);
        assert_eq!(
            check,
            if expected == "msvc" {
                ["/?"]
            } else {
                ["--version"]
            },
            "{compiler}"
        );
    }
}

#[test]
fn optimisation_follows_cargo_opt_level() {
    // Cargo gives build scripts of proc-macro crates OPT_LEVEL=0 unless the
    // user sets a build-override; 0 means the crate's own default.
    // The hot unit is optimised at level 0 too; every other level applies
    // to every unit alike.
    for (family, levels, hot_default) in [
        (
            Family::Gcc,
            ["-O0", "-O1", "-O2", "-O3", "-Os", "-Os"],
            "-Og",
        ),
        (
            Family::Clang,
            ["-O0", "-O1", "-O2", "-O3", "-Os", "-Oz"],
            "-Og",
        ),
        (
            Family::Msvc,
            ["/Od", "/O1", "/O2", "/O2", "/O1", "/O1"],
            "/O1",
        ),
    ] {
        let target = if matches!(family, Family::Msvc) {
            MSVC
        } else {
            LINUX
        };
        for (level, expected) in ["0", "1", "2", "3", "s", "z"].iter().zip(levels) {
            let [_, opt, _, _] = flags::compile_args(&family, level, target, false, false);
            assert_eq!(opt, [expected], "{} at OPT_LEVEL={level}", name(&family));
            let [_, hot, _, _] = flags::compile_args(&family, level, target, false, true);
            let hot_expected = if *level == "0" { hot_default } else { expected };
            assert_eq!(
                hot,
                [hot_expected],
                "{} hot at OPT_LEVEL={level}",
                name(&family)
            );
        }
        // Anything cargo may add later gets the default.
        let [_, opt, _, _] = flags::compile_args(&family, "", target, false, false);
        assert_eq!(opt, [levels[0]]);
    }
    assert!(flags::is_hot_unit("macro_hot.cpp"));
    assert!(!flags::is_hot_unit("macro_1.cpp"));
}

#[test]
fn gnu_style_command_lines() {
    let linux = all_args(&Family::Gcc, "0", LINUX, false);
    assert_eq!(
        linux,
        [
            "-std=c++20",
            "-g0",
            "-fPIC",
            "-fvisibility=hidden",
            "-O0",
            "-Wall",
            "-Wextra",
            "-Wpedantic",
            "-I.",
            "-c"
        ]
    );
    assert_eq!(all_args(&Family::Clang, "0", LINUX, false), linux);
    // No -fPIC for Windows, where MinGW warns about it.
    let mingw = all_args(&Family::Gcc, "0", MINGW, false);
    assert!(!mingw.contains(&"-fPIC"));
    assert!(
        mingw.contains(&"-std=c++20") && mingw.contains(&"-g0") && mingw.ends_with(&["-I.", "-c"])
    );
    // Nothing that depends on where the sources are: the include folder is
    // the working directory.
    for target in [LINUX, MINGW, MACOS] {
        for arg in all_args(&Family::Gcc, "2", target, false) {
            assert!(!arg.starts_with('/') && !arg.contains(".."), "{arg}");
        }
    }
    assert_eq!(
        flags::output_args(&Family::Gcc, "out/macro_1.o"),
        ("-o", "out/macro_1.o")
    );
    assert_eq!(
        flags::object_file(&Family::Clang, "macro_1.cpp"),
        "macro_1.o"
    );
}

#[test]
fn msvc_command_lines() {
    for (crt_static, runtime) in [(false, "/MD"), (true, "/MT")] {
        let args = all_args(&Family::Msvc, "0", MSVC, crt_static);
        assert_eq!(
            args,
            [
                "/nologo",
                "/std:c++20",
                "/EHsc",
                "/utf-8",
                runtime,
                "/Od",
                "/W3",
                "/I.",
                "/c"
            ]
        );
    }
    // `/Fo` takes the path glued to it.
    assert_eq!(
        flags::output_args(&Family::Msvc, "C:/out/macro_1.obj"),
        ("", "/FoC:/out/macro_1.obj")
    );
    assert_eq!(
        flags::object_file(&Family::Msvc, "macro_2.cpp"),
        "macro_2.obj"
    );
    assert_eq!(
        flags::archive_args(&Family::Msvc, MSVC),
        ["/NOLOGO", "/OUT:moorage_core.lib"]
    );
    assert_eq!(flags::library_file(&Family::Msvc), "moorage_core.lib");
    assert_eq!(flags::default_compiler(MSVC), "cl.exe");
    assert_eq!(flags::default_archiver(&Family::Msvc), "lib.exe");
}

#[test]
fn archives_are_deterministic_and_named_for_the_linker() {
    for (family, target, expected) in [
        (Family::Gcc, LINUX, ["crsD", "libmoorage_core.a"]),
        (Family::Clang, LINUX, ["crsD", "libmoorage_core.a"]),
        (Family::Gcc, MINGW, ["crsD", "libmoorage_core.a"]),
        // Apple's ar has no D; ZERO_AR_DATE does its work.
        (Family::Clang, MACOS, ["crs", "libmoorage_core.a"]),
    ] {
        let args = flags::archive_args(&family, target);
        assert_eq!(args, expected, "{target}");
        assert_eq!(args[1], flags::library_file(&family));
    }
    assert_eq!(flags::default_compiler(LINUX), "c++");
    assert_eq!(flags::default_archiver(&Family::Gcc), "ar");
}

#[test]
fn cxx_runtime_by_platform() {
    for (family, target, expected) in [
        (Family::Gcc, LINUX, "libstdc++"),
        (Family::Clang, LINUX, "libstdc++"),
        (Family::Gcc, MINGW, "libstdc++"),
        (Family::Clang, MACOS, "libc++"),
        (Family::Clang, "x86_64-unknown-freebsd", "libc++"),
        (Family::Msvc, MSVC, "msvc"),
        (Family::Clang, MSVC, "msvc"),
    ] {
        let runtime = match flags::runtime(&family, target) {
            Runtime::Msvc => "msvc",
            Runtime::LibCxx => "libc++",
            Runtime::LibStdCxx => "libstdc++",
        };
        assert_eq!(runtime, expected, "{target}");
    }
    // The probe links a shared object against the static runtime.
    assert!(
        flags::PROBE_ARGS.contains(&"-static-libstdc++") && flags::PROBE_ARGS.contains(&"-shared")
    );
}

#[test]
fn small_text_helpers() {
    for (name, unit) in [
        ("macro_1.cpp", true),
        ("macro_core.cpp", true),
        ("tools.cpp", false),
        ("macro_1.cpp.orig", false),
        ("macro_1.h", false),
    ] {
        assert_eq!(flags::is_unit(name), unit, "{name}");
    }
    for (text, jobs) in [
        ("2", 2),
        ("16", 16),
        ("", 1),
        ("0", 1),
        ("x", 1),
        ("-3", 1),
        ("99999999999999999999", 1),
    ] {
        assert_eq!(flags::parse_jobs(text), jobs, "{text:?}");
    }
    assert_eq!(
        flags::trim_end(b"/usr/lib/libstdc++.a\r\n"),
        b"/usr/lib/libstdc++.a"
    );
    assert_eq!(
        flags::parent("/usr/lib/gcc/12/libstdc++.a"),
        "/usr/lib/gcc/12"
    );
    assert_eq!(
        flags::parent("C:\\mingw\\lib\\libstdc++.a"),
        "C:\\mingw\\lib"
    );
    assert!(flags::contains(b"Apple clang version", "clang") && !flags::contains(b"cla", "clang"));
    assert_eq!(flags::cat(&["a", "", "bc"]), "abc");
}

mod jobserver_client {
    use super::jobserver::{self, Auth, Jobserver};

    fn parsed(makeflags: &str) -> Option<String> {
        jobserver::parse(makeflags).map(|auth| match auth {
            Auth::Fifo(path) => format!("fifo {path}"),
            Auth::Fds(read, write) => format!("fds {read} {write}"),
        })
    }

    #[test]
    fn makeflags() {
        for (makeflags, expected) in [
            (
                "-j --jobserver-fds=6,7 --jobserver-auth=6,7",
                Some("fds 6 7"),
            ),
            ("--jobserver-fds=3,4", Some("fds 3 4")),
            (
                "-j8 --jobserver-auth=fifo:/tmp/GMfifo123",
                Some("fifo /tmp/GMfifo123"),
            ),
            // The last one counts.
            (
                "--jobserver-auth=3,4 -k --jobserver-auth=fifo:/tmp/f",
                Some("fifo /tmp/f"),
            ),
            (
                "--jobserver-auth=fifo:/tmp/f\t--jobserver-auth=5,6",
                Some("fds 5 6"),
            ),
            // make's word for a child it does not trust with the jobserver.
            ("-j --jobserver-auth=-2,-2", None),
            ("--jobserver-auth=fifo:", None),
            ("--jobserver-auth=3", None),
            ("--jobserver-auth=3,", None),
            // Windows names a semaphore.
            ("-j --jobserver-auth=cargo-jobserver-1234", None),
            ("-j4", None),
            ("", None),
        ] {
            assert_eq!(parsed(makeflags).as_deref(), expected, "{makeflags:?}");
        }
    }

    #[test]
    fn without_a_jobserver_num_jobs_is_the_limit() {
        for makeflags in [
            "",
            "-j",
            "--jobserver-auth=999990,999991",
            "--jobserver-auth=fifo:/nonexistent/fifo",
        ] {
            let mut tokens = Jobserver::new(makeflags, 3);
            assert!(
                tokens.try_acquire() && tokens.try_acquire(),
                "{makeflags:?}"
            );
            assert!(!tokens.try_acquire(), "{makeflags:?}");
            tokens.release();
            assert!(tokens.try_acquire() && !tokens.try_acquire());
        }
        let mut serial = Jobserver::new("", 1);
        assert!(!serial.try_acquire());
    }

    #[cfg(target_os = "linux")]
    mod linux {
        use super::Jobserver;
        use std::io::{Read, Write};
        use std::os::fd::AsRawFd;

        /// `tokens.try_acquire()`, failing instead of hanging should it block.
        fn try_acquire(tokens: Jobserver) -> (Jobserver, bool) {
            let (send, receive) = std::sync::mpsc::channel();
            std::thread::spawn(move || {
                let mut tokens = tokens;
                let taken = tokens.try_acquire();
                send.send((tokens, taken)).unwrap();
            });
            receive
                .recv_timeout(std::time::Duration::from_secs(20))
                .expect("try_acquire blocked on an empty jobserver")
        }

        /// What the pipe holds now, without blocking: the test writes a
        /// marker after the tokens and reads up to it.
        fn drain(reader: &mut std::io::PipeReader, writer: &mut std::io::PipeWriter) -> Vec<u8> {
            writer.write_all(b"|").unwrap();
            let mut held = Vec::new();
            let mut byte = [0];
            loop {
                reader.read_exact(&mut byte).unwrap();
                if byte[0] == b'|' {
                    return held;
                }
                held.push(byte[0]);
            }
        }

        #[test]
        fn inherited_pipe_tokens_are_taken_without_blocking_and_given_back_as_read() {
            let (mut reader, mut writer) = std::io::pipe().unwrap();
            let makeflags = format!(
                "-j --jobserver-fds={0},{1} --jobserver-auth={0},{1}",
                reader.as_raw_fd(),
                writer.as_raw_fd()
            );
            writer.write_all(b"ab").unwrap();
            let mut tokens = Jobserver::new(&makeflags, 1);
            assert!(tokens.try_acquire() && tokens.try_acquire());
            // Empty now: the client must not wait for a token.
            let (mut tokens, taken) = try_acquire(tokens);
            assert!(!taken);
            tokens.release();
            assert_eq!(drain(&mut reader, &mut writer), b"b");
            // What is still held goes back when the client is dropped.
            drop(tokens);
            assert_eq!(drain(&mut reader, &mut writer), b"a");
            // The descriptors it was given stay open, and blocking: a read
            // of the empty pipe waits for the byte written later.
            let late = std::thread::spawn(move || {
                std::thread::sleep(std::time::Duration::from_millis(200));
                writer.write_all(b"c").unwrap();
                writer
            });
            let mut byte = [0];
            reader.read_exact(&mut byte).unwrap();
            assert_eq!(&byte, b"c");
            late.join().unwrap();
        }

        #[test]
        fn fifo_tokens() {
            let dir =
                std::env::temp_dir().join(format!("moorage-jobserver-{}", std::process::id()));
            std::fs::create_dir_all(&dir).unwrap();
            let fifo = dir.join("fifo");
            let _ = std::fs::remove_file(&fifo);
            assert!(std::process::Command::new("mkfifo")
                .arg(&fifo)
                .status()
                .unwrap()
                .success());
            let mut server = std::fs::OpenOptions::new()
                .read(true)
                .write(true)
                .open(&fifo)
                .unwrap();
            server.write_all(b"+").unwrap();
            let mut tokens =
                Jobserver::new(&format!("-j2 --jobserver-auth=fifo:{}", fifo.display()), 1);
            assert!(tokens.try_acquire());
            let (mut tokens, taken) = try_acquire(tokens);
            assert!(!taken);
            tokens.release();
            let mut byte = [0];
            server.read_exact(&mut byte).unwrap();
            assert_eq!(&byte, b"+");
            std::fs::remove_dir_all(&dir).unwrap();
        }

        #[test]
        fn a_descriptor_that_is_no_pipe_is_no_jobserver() {
            let file = std::fs::File::open("/proc/self/status").unwrap();
            let fd = file.as_raw_fd();
            let mut tokens = Jobserver::new(&format!("--jobserver-auth={fd},{fd}"), 2);
            // NUM_JOBS instead: one more job, not a read from the file.
            assert!(tokens.try_acquire() && !tokens.try_acquire());
        }
    }
}
