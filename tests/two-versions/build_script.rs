//! The macro crate's build script, below the level of a build: its command
//! lines (`build/flags.rs`), which hold the choices no machine here can
//! exercise (MSVC, Apple, other optimisation levels), its search for MSVC
//! (`build/msvc.rs`) in made-up Windows folder trees, and its jobserver
//! client (`build/jobserver.rs`) against real pipes and fifos.

#[allow(dead_code)]
#[path = "../../moorage-macros/build/flags.rs"]
mod flags;
#[allow(dead_code)]
#[path = "../../moorage-macros/build/jobserver.rs"]
mod jobserver;
#[allow(dead_code)]
#[path = "../../moorage-macros/build/msvc.rs"]
mod msvc;

use flags::{Build, Family, Runtime};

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

/// Where the core would lie: debug info names it `.`.
const CORE: &str = "/home/user/moorage-macros/core";

/// A build at cargo's defaults for proc macros: no optimisation, no debug
/// info.
fn defaults<'a>(family: &'a Family, target: &'a str) -> Build<'a> {
    Build {
        family,
        target,
        opt_level: "0",
        debug: "false",
        crt_static: false,
        core: CORE,
        macos_version: "",
    }
}

fn all_args(build: &Build) -> Vec<&'static str> {
    flags::compile_args(build, false).concat()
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
fn the_cxx_runtime_is_read_for_the_triple_linked_for() {
    for (target, host, expected) in [
        (
            LINUX,
            LINUX,
            [
                "CXXSTDLIB_x86_64-unknown-linux-gnu",
                "CXXSTDLIB_x86_64_unknown_linux_gnu",
                "HOST_CXXSTDLIB",
                "CXXSTDLIB",
            ],
        ),
        (
            MACOS,
            LINUX,
            [
                "CXXSTDLIB_aarch64-apple-darwin",
                "CXXSTDLIB_aarch64_apple_darwin",
                "TARGET_CXXSTDLIB",
                "CXXSTDLIB",
            ],
        ),
    ] {
        assert_eq!(
            flags::stdlib_vars(target, host),
            expected,
            "{target} on {host}"
        );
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
        // The version is asked only for `-Oz`, which MSVC-style drivers
        // never get; without it Clang is taken for GCC.
        for (level, asked) in [("0", false), ("2", false), ("s", false), ("z", true)] {
            assert_eq!(
                flags::needs_version(compiler, target, level),
                asked && expected != "msvc",
                "{compiler} at OPT_LEVEL={level}"
            );
        }
        let unasked = flags::family(compiler, target, b"");
        assert_eq!(
            name(&unasked),
            if expected == "clang" { "gcc" } else { expected },
            "{compiler} unasked"
        );
        for opt_level in ["0", "1", "2", "3", "s", ""] {
            for hot in [false, true] {
                assert_eq!(
                    flags::compile_args(
                        &Build {
                            opt_level,
                            ..defaults(&unasked, target)
                        },
                        hot
                    ),
                    flags::compile_args(
                        &Build {
                            opt_level,
                            ..defaults(&family, target)
                        },
                        hot
                    ),
                    "{compiler} at {opt_level:?}: only -Oz depends on the version"
                );
            }
        }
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
            let build = Build {
                opt_level: level,
                ..defaults(&family, target)
            };
            let [_, _, opt, _, _] = flags::compile_args(&build, false);
            assert_eq!(opt, [expected], "{} at OPT_LEVEL={level}", name(&family));
            let [_, _, hot, _, _] = flags::compile_args(&build, true);
            let hot_expected = if *level == "0" { hot_default } else { expected };
            assert_eq!(
                hot,
                [hot_expected],
                "{} hot at OPT_LEVEL={level}",
                name(&family)
            );
        }
        // Anything cargo may add later gets the default.
        let build = Build {
            opt_level: "",
            ..defaults(&family, target)
        };
        let [_, _, opt, _, _] = flags::compile_args(&build, false);
        assert_eq!(opt, [levels[0]]);
    }
    assert!(flags::is_hot_unit("macro_hot.cpp"));
    assert!(!flags::is_hot_unit("macro_1.cpp"));
}

#[test]
fn gnu_style_command_lines() {
    let linux = all_args(&defaults(&Family::Gcc, LINUX));
    assert_eq!(
        linux,
        [
            "-std=c++17",
            "-fno-exceptions",
            "-fno-rtti",
            "-fPIC",
            "-fvisibility=hidden",
            "-g0",
            "-O0",
            "-Wall",
            "-Wextra",
            "-Wpedantic",
            "-I.",
            "-c"
        ]
    );
    assert_eq!(all_args(&defaults(&Family::Clang, LINUX)), linux);
    // No -fPIC for Windows, where MinGW warns about it.
    let mingw = all_args(&defaults(&Family::Gcc, MINGW));
    assert!(!mingw.contains(&"-fPIC"));
    assert!(
        mingw.contains(&"-std=c++17")
            && mingw.contains(&"-fno-exceptions")
            && mingw.contains(&"-g0")
            && mingw.ends_with(&["-I.", "-c"])
    );
    // Nothing that depends on where the sources are: the include folder is
    // the working directory.
    for target in [LINUX, MINGW, MACOS] {
        let build = Build {
            opt_level: "2",
            ..defaults(&Family::Gcc, target)
        };
        for arg in all_args(&build) {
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
fn debug_info_follows_cargo_debug() {
    // Cargo passes `true` or `false`; a profile's own spellings are read
    // too, and anything else is taken as none.
    let map = "-fdebug-prefix-map=/home/user/moorage-macros/core=.";
    for (debug, gnu, msvc) in [
        ("false", &["-g0"][..], &[][..]),
        ("", &["-g0"], &[]),
        ("0", &["-g0"], &[]),
        ("none", &["-g0"], &[]),
        ("off", &["-g0"], &[]),
        ("TRUE", &["-g0"], &[]),
        ("line-tables-only", &["-g1", map], &["/Z7"]),
        ("line-directives-only", &["-g1", map], &["/Z7"]),
        ("true", &["-g", map], &["/Z7"]),
        ("1", &["-g", map], &["/Z7"]),
        ("limited", &["-g", map], &["/Z7"]),
        ("2", &["-g", map], &["/Z7"]),
        ("full", &["-g", map], &["/Z7"]),
    ] {
        for (family, target, expected) in [
            (Family::Gcc, LINUX, gnu),
            (Family::Clang, MACOS, gnu),
            (Family::Gcc, MINGW, gnu),
            (Family::Msvc, MSVC, msvc),
        ] {
            let build = Build {
                debug,
                ..defaults(&family, target)
            };
            let [_, args, _, _, _] = flags::compile_args(&build, false);
            assert_eq!(args, expected, "{} with DEBUG={debug:?}", name(&family));
            assert_eq!(
                flags::compile_args(&build, true)[1],
                expected,
                "hot unit, {debug:?}"
            );
        }
    }
    // A folder the option cannot name gets debug info without the map.
    let build = Build {
        debug: "true",
        core: "/home/a=b/core",
        ..defaults(&Family::Gcc, LINUX)
    };
    assert_eq!(flags::compile_args(&build, false)[1], ["-g"]);
}

#[test]
fn macos_deployment_target() {
    for (family, target, version, expected) in [
        (
            Family::Clang,
            MACOS,
            "11.0",
            Some("-mmacosx-version-min=11.0"),
        ),
        (
            Family::Clang,
            "x86_64-apple-darwin",
            "10.12",
            Some("-mmacosx-version-min=10.12"),
        ),
        (Family::Clang, MACOS, "", None),
        // Not macOS: iOS has a variable of its own, and other systems none.
        (Family::Clang, "aarch64-apple-ios", "11.0", None),
        (Family::Gcc, LINUX, "11.0", None),
        (Family::Msvc, MSVC, "11.0", None),
    ] {
        let build = Build {
            macos_version: version,
            ..defaults(&family, target)
        };
        let args = all_args(&build);
        let found = args
            .iter()
            .copied()
            .find(|arg| arg.starts_with("-mmacosx-version-min"));
        assert_eq!(found, expected, "{target} with {version:?}");
        // The rest of the command line stays as it was.
        let without = all_args(&defaults(&family, target));
        let rest: Vec<_> = args.into_iter().filter(|arg| Some(*arg) != found).collect();
        assert_eq!(rest, without, "{target}");
    }
}

#[test]
fn msvc_command_lines() {
    for (crt_static, runtime) in [(false, "/MD"), (true, "/MT")] {
        let args = all_args(&Build {
            crt_static,
            ..defaults(&Family::Msvc, MSVC)
        });
        assert_eq!(
            args,
            [
                "/nologo",
                "/std:c++17",
                "/EHs-c-",
                "/GR-",
                "/D_HAS_EXCEPTIONS=0",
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
    let musl = "x86_64-unknown-linux-musl";
    let android = "aarch64-linux-android";
    let freebsd = "x86_64-unknown-freebsd";
    let whole = "cargo:rustc-link-lib=static:+whole-archive=moorage_core";
    let indexed = "cargo:rustc-link-lib=static=moorage_core";
    for (family, target, expected, link) in [
        // Linux: no symbol index, and the library linked whole.
        (Family::Gcc, LINUX, ["crSD", "libmoorage_core.a"], whole),
        (Family::Clang, LINUX, ["crSD", "libmoorage_core.a"], whole),
        (Family::Gcc, musl, ["crSD", "libmoorage_core.a"], whole),
        (Family::Clang, android, ["crSD", "libmoorage_core.a"], whole),
        // Elsewhere an index, as every linker reads it.
        (
            Family::Clang,
            freebsd,
            ["crsD", "libmoorage_core.a"],
            indexed,
        ),
        (Family::Gcc, MINGW, ["crsD", "libmoorage_core.a"], indexed),
        // Apple's ar has no D; ZERO_AR_DATE does its work.
        (Family::Clang, MACOS, ["crs", "libmoorage_core.a"], indexed),
    ] {
        let args = flags::archive_args(&family, target);
        assert_eq!(args, expected, "{target}");
        assert_eq!(args[1], flags::library_file(&family));
        assert_eq!(flags::link_kind(&family, target), link, "{target}");
    }
    assert_eq!(flags::link_kind(&Family::Msvc, MSVC), indexed);
    assert_eq!(flags::default_compiler(LINUX), "c++");
    assert_eq!(flags::default_archiver(&Family::Gcc), "ar");
}

#[test]
fn cxx_runtime_by_platform_unless_cxxstdlib_names_one() {
    for (family, target, cxxstdlib, expected) in [
        (Family::Gcc, LINUX, None, "libstdc++"),
        (Family::Clang, LINUX, None, "libstdc++"),
        (Family::Gcc, MINGW, None, "libstdc++"),
        (Family::Clang, MACOS, None, "libc++"),
        (Family::Clang, "x86_64-unknown-freebsd", None, "libc++"),
        (Family::Msvc, MSVC, None, "msvc"),
        (Family::Clang, MSVC, None, "msvc"),
        // CXXSTDLIB names the library, whatever the platform would take.
        (Family::Clang, LINUX, Some("c++"), "named c++"),
        (Family::Gcc, LINUX, Some("stdc++"), "named stdc++"),
        (Family::Clang, MACOS, Some("stdc++"), "named stdc++"),
        (Family::Gcc, MINGW, Some("c++"), "named c++"),
        (Family::Msvc, MSVC, Some("c++"), "named c++"),
        // Set but empty: none is linked.
        (Family::Gcc, LINUX, Some(""), "named "),
        (Family::Clang, MACOS, Some(""), "named "),
    ] {
        let runtime = match flags::runtime(&family, target, cxxstdlib) {
            Runtime::Msvc => "msvc".to_string(),
            Runtime::LibCxx => "libc++".to_string(),
            Runtime::LibStdCxx => "libstdc++".to_string(),
            Runtime::Named(name) => format!("named {name}"),
        };
        assert_eq!(runtime, expected, "{target} with {cxxstdlib:?}");
    }
    // The probe links a shared object against the static runtime.
    assert!(
        flags::PROBE_ARGS.contains(&"-static-libstdc++") && flags::PROBE_ARGS.contains(&"-shared")
    );
}

#[test]
fn rustc_version_gates_the_generated_code() {
    let (namespace, check_cfg) = (flags::DIAGNOSTIC_NAMESPACE, flags::CHECK_CFG);
    assert_eq!((namespace, check_cfg), (78, 80));
    for (output, expected) in [
        (
            "rustc 1.95.0 (59807616e 2026-04-14)\nbinary: rustc\ncommit-hash: 59807616e\n\
             host: x86_64-unknown-linux-gnu\nrelease: 1.95.0\nLLVM version: 20.1.8\n",
            (true, true),
        ),
        (
            "rustc 1.63.0\nbinary: rustc\nhost: x86_64-unknown-linux-gnu\nrelease: 1.63.0\n",
            (false, false),
        ),
        ("rustc 1.77.2 (25ef9e3d8 2024-04-09)\n", (false, false)),
        ("release: 1.78.0\n", (true, false)),
        ("rustc 1.79.0 (129f3b996 2024-06-10)\r\n", (true, false)),
        ("release: 1.80.0\n", (true, true)),
        ("release: 1.80.1\n", (true, true)),
        ("release: 1.100.0\n", (true, true)),
        ("release: 2.0.0\n", (true, true)),
        // A beta is that release; a nightly of it may predate what it
        // stabilised, so it counts as the version before.
        ("release: 1.78.0-beta.3\n", (true, false)),
        ("release: 1.78.0-nightly\n", (false, false)),
        ("release: 1.80.0-nightly\n", (true, false)),
        ("release: 1.81.0-nightly\n", (true, true)),
        ("release: 1.80.0-dev\n", (true, false)),
        // `release:` wins over the first line; `-vV` prints both.
        ("rustc 1.95.0 (custom)\nrelease: 1.63.0\n", (false, false)),
        // Nothing that says a version: an old compiler, or none.
        ("", (false, false)),
        ("error: no such command\n", (false, false)),
        ("rustc version unknown\n", (false, false)),
        ("release: 1.80\n", (false, false)),
        ("release: 1..0\n", (false, false)),
        ("release: 0.99.0\n", (false, false)),
        ("release: 1.99999999999999999999.0\n", (true, true)),
    ] {
        let bytes = output.as_bytes();
        assert_eq!(
            (
                flags::rustc_at_least(bytes, namespace),
                flags::rustc_at_least(bytes, check_cfg)
            ),
            expected,
            "{output:?}"
        );
    }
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

mod msvc_search {
    //! The search for MSVC in made-up folder trees of a Windows machine.

    use super::msvc::{self, List, Msvc, System};
    use std::cell::RefCell;
    use std::collections::{BTreeMap, BTreeSet};
    use std::mem::ManuallyDrop;

    const X86: &str = "C:\\Program Files (x86)";
    const X64: &str = "C:\\Program Files";
    const VSWHERE: &str =
        "C:\\Program Files (x86)\\Microsoft Visual Studio\\Installer\\vswhere.exe";
    const KITS: &str = "C:\\Program Files (x86)\\Windows Kits\\10";
    const BUILD_TOOLS: &str = "C:\\Program Files (x86)\\Microsoft Visual Studio\\2022\\BuildTools";
    const COMMUNITY_2019: &str =
        "C:\\Program Files (x86)\\Microsoft Visual Studio\\2019\\Community";
    const INSIDERS: &str = "C:\\Program Files\\Microsoft Visual Studio\\18\\Insiders";
    const HOST: &str = "x86_64-pc-windows-msvc";

    /// A machine: variables, files (their folders implied) and folders,
    /// and what vswhere prints.
    #[derive(Default)]
    struct Machine {
        vars: BTreeMap<&'static str, &'static str>,
        files: BTreeMap<String, Vec<u8>>,
        dirs: BTreeSet<String>,
        vswhere: Option<&'static str>,
        runs: RefCell<Vec<String>>,
    }

    impl Machine {
        /// Program Files as Windows sets them.
        fn new() -> Self {
            Machine::default()
                .var("ProgramFiles(x86)", X86)
                .var("ProgramFiles", X64)
                .var("PATH", "C:\\Windows\\system32;C:\\Windows")
        }

        fn var(mut self, name: &'static str, value: &'static str) -> Self {
            self.vars.insert(name, value);
            self
        }

        fn dir(mut self, path: &str) -> Self {
            let mut end = path.len();
            loop {
                self.dirs.insert(path[..end].to_string());
                match path[..end].rfind('\\') {
                    Some(at) if at > 2 => end = at,
                    _ => return self,
                }
            }
        }

        fn file(mut self, path: &str, contents: &str) -> Self {
            let folder = &path[..path.rfind('\\').unwrap()];
            self = self.dir(folder);
            self.files
                .insert(path.to_string(), contents.as_bytes().to_vec());
            self
        }

        /// What vswhere.exe (installed) prints.
        fn vswhere(mut self, output: &'static str) -> Self {
            self = self.file(VSWHERE, "");
            self.vswhere = Some(output);
            self
        }

        /// A toolset with the tools of `hosts`, each for `target`
        /// (`Host<host>\<target>`), and its headers and libraries.
        fn toolset(mut self, install: &str, version: &str, bins: &[(&str, &str)]) -> Self {
            let dir = format!("{install}\\VC\\Tools\\MSVC\\{version}");
            self = self.dir(&format!("{dir}\\include"));
            for (host, target) in bins {
                let bin = format!("{dir}\\bin\\Host{host}\\{target}");
                self = self
                    .file(&format!("{bin}\\cl.exe"), "")
                    .file(&format!("{bin}\\lib.exe"), "")
                    .dir(&format!("{dir}\\lib\\{target}"));
            }
            self
        }

        /// The installation's default toolset, as its installer records it
        /// (with a line end).
        fn default_toolset(self, install: &str, version: &str) -> Self {
            self.file(
                &format!("{install}\\VC\\Auxiliary\\Build\\Microsoft.VCToolsVersion.default.txt"),
                &format!("{version}\r\n"),
            )
        }

        /// An SDK version with the given parts of it installed:
        /// `Include\<v>\<part>` and `Lib\<v>\<part>\x64` for each.
        fn sdk(mut self, version: &str, parts: &[&str]) -> Self {
            self = self.dir(&format!("{KITS}\\Include\\{version}"));
            for part in parts {
                self = self.dir(&format!("{KITS}\\Include\\{version}\\{part}"));
                if *part != "shared" {
                    self = self.dir(&format!("{KITS}\\Lib\\{version}\\{part}\\x64"));
                }
            }
            self
        }

        fn complete_sdk(self, version: &str) -> Self {
            self.sdk(version, &["ucrt", "um", "shared"])
        }
    }

    fn leak<T>(value: T) -> &'static T {
        Box::leak(Box::new(value))
    }

    impl System for Machine {
        fn var(&self, name: &str) -> &'static str {
            self.vars.get(name).copied().unwrap_or("")
        }

        fn is_file(&self, path: &str) -> bool {
            self.files.contains_key(path)
        }

        fn is_dir(&self, path: &str) -> bool {
            self.dirs.contains(path)
        }

        fn dirs(&self, path: &str) -> List<&'static str> {
            let prefix = format!("{path}\\");
            // Reversed, so that nothing relies on the order folders come in.
            let names = self
                .dirs
                .iter()
                .rev()
                .filter_map(|dir| dir.strip_prefix(&prefix))
                .filter(|rest| !rest.contains('\\'))
                .map(|name| leak(name.to_string()).as_str())
                .collect();
            ManuallyDrop::new(names)
        }

        fn read(&self, path: &str) -> &'static [u8] {
            match self.files.get(path) {
                Some(bytes) => leak(bytes.clone()),
                None => b"",
            }
        }

        fn run(&self, program: &'static str, args: &[&'static str]) -> Option<&'static [u8]> {
            self.runs
                .borrow_mut()
                .push(format!("{program} {}", args.join(" ")));
            match self.vswhere {
                Some(output) if program == VSWHERE => Some(output.as_bytes()),
                _ => None,
            }
        }
    }

    /// What the search found, as text: `environment`, or the compiler, the
    /// archiver and the variables set for them, one a line.
    fn found(machine: &Machine, host: &str, target: &str) -> Result<String, String> {
        match msvc::find(machine, host, target) {
            Ok(Msvc::Environment) => Ok("environment".to_string()),
            Ok(Msvc::Installed(tools)) => {
                let mut text = format!("cl {}\nlib {}", tools.cl, tools.lib);
                for (name, value) in tools.env {
                    text.push_str(&format!("\n{name} {value}"));
                }
                Ok(text)
            }
            Err(reason) => Err(reason.to_string()),
        }
    }

    /// The text of `found` for a toolset and an SDK under the 2022 Build
    /// Tools, for x64 on x64.
    fn installed(install: &str, version: &str, sdk: &str) -> String {
        let tools = format!("{install}\\VC\\Tools\\MSVC\\{version}");
        let bin = format!("{tools}\\bin\\Hostx64\\x64");
        let headers = format!("{KITS}\\Include\\{sdk}");
        let libs = format!("{KITS}\\Lib\\{sdk}");
        format!(
            "cl {bin}\\cl.exe\nlib {bin}\\lib.exe\n\
             INCLUDE {tools}\\include;{headers}\\ucrt;{headers}\\um;{headers}\\shared\n\
             LIB {tools}\\lib\\x64;{libs}\\ucrt\\x64;{libs}\\um\\x64\n\
             PATH {bin};C:\\Windows\\system32;C:\\Windows"
        )
    }

    const X64_TOOLS: &[(&str, &str)] = &[("x64", "x64"), ("x64", "x86"), ("x86", "x86")];

    #[test]
    fn installations_toolsets_and_sdks_newest_or_default_wins() {
        let build_tools = format!("{BUILD_TOOLS}\r\n");
        let vswhere: &'static str = leak(build_tools).as_str();
        for (what, machine, expected) in [
            (
                "vswhere's installation, its default toolset over a newer one, the newest \
                 complete SDK over a newer one without um",
                Machine::new()
                    .vswhere(vswhere)
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .toolset(BUILD_TOOLS, "14.40.33807", X64_TOOLS)
                    .default_toolset(BUILD_TOOLS, "14.38.33130")
                    .toolset(COMMUNITY_2019, "14.44.35207", X64_TOOLS)
                    .complete_sdk("10.0.19041.0")
                    .complete_sdk("10.0.22621.0")
                    .sdk("10.0.26100.0", &["ucrt", "shared"]),
                installed(BUILD_TOOLS, "14.38.33130", "10.0.22621.0"),
            ),
            (
                "without a default, the newest toolset, compared as numbers",
                Machine::new()
                    .vswhere(vswhere)
                    .toolset(BUILD_TOOLS, "14.9.10000", X64_TOOLS)
                    .toolset(BUILD_TOOLS, "14.40.33807", X64_TOOLS)
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .dir(&format!("{BUILD_TOOLS}\\VC\\Tools\\MSVC\\notes"))
                    .complete_sdk("10.0.9.0")
                    .complete_sdk("10.0.10240.0"),
                installed(BUILD_TOOLS, "14.40.33807", "10.0.10240.0"),
            ),
            (
                "a default that is not installed falls back to the newest",
                Machine::new()
                    .vswhere(vswhere)
                    .toolset(BUILD_TOOLS, "14.29.30133", X64_TOOLS)
                    .toolset(BUILD_TOOLS, "14.30.30705", X64_TOOLS)
                    .default_toolset(BUILD_TOOLS, "14.99.0")
                    .complete_sdk("10.0.22621.0"),
                installed(BUILD_TOOLS, "14.30.30705", "10.0.22621.0"),
            ),
            (
                "without vswhere, the newest toolset of every installation, whatever the \
                 folders' names",
                Machine::new()
                    .toolset(COMMUNITY_2019, "14.29.30133", X64_TOOLS)
                    .toolset(BUILD_TOOLS, "14.44.35207", X64_TOOLS)
                    .toolset(INSIDERS, "14.50.35503", X64_TOOLS)
                    .dir(&format!("{X86}\\Microsoft Visual Studio\\Installer"))
                    .dir(&format!("{X86}\\Microsoft Visual Studio\\Shared\\Packages"))
                    .complete_sdk("10.0.22621.0"),
                installed(INSIDERS, "14.50.35503", "10.0.22621.0"),
            ),
            (
                "vswhere names an installation without the C++ tools: the folders are searched",
                Machine::new()
                    .vswhere("C:\\Program Files\\Microsoft Visual Studio\\2022\\Community\n")
                    .dir("C:\\Program Files\\Microsoft Visual Studio\\2022\\Community\\Common7")
                    .toolset(BUILD_TOOLS, "14.44.35207", X64_TOOLS)
                    .complete_sdk("10.0.22621.0"),
                installed(BUILD_TOOLS, "14.44.35207", "10.0.22621.0"),
            ),
            (
                "a toolset without the host's tools is passed over",
                Machine::new()
                    .vswhere(vswhere)
                    .toolset(BUILD_TOOLS, "14.44.35207", &[("x86", "x86")])
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .default_toolset(BUILD_TOOLS, "14.44.35207")
                    .complete_sdk("10.0.22621.0"),
                installed(BUILD_TOOLS, "14.38.33130", "10.0.22621.0"),
            ),
        ] {
            assert_eq!(found(&machine, HOST, HOST), Ok(expected), "{what}");
        }
    }

    #[test]
    fn vswhere_is_asked_for_the_newest_installation_with_the_cxx_tools() {
        let machine = Machine::new()
            .vswhere(leak(format!("{BUILD_TOOLS}\n")).as_str())
            .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
            .complete_sdk("10.0.22621.0");
        assert!(found(&machine, HOST, HOST).is_ok());
        assert_eq!(
            *machine.runs.borrow(),
            [format!(
                "{VSWHERE} -latest -products * -requires \
                 Microsoft.VisualStudio.Component.VC.Tools.x86.x64 -property installationPath"
            )]
        );
        // Without vswhere, nothing is run.
        let machine = Machine::new()
            .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
            .complete_sdk("10.0.22621.0");
        assert!(found(&machine, HOST, HOST).is_ok());
        assert!(machine.runs.borrow().is_empty());
    }

    #[test]
    fn the_environment_comes_first() {
        let tools = || {
            Machine::new()
                .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                .complete_sdk("10.0.22621.0")
        };
        let prompt_bin = "C:\\VS\\VC\\Tools\\MSVC\\14.38.33130\\bin\\HostX64\\x64";
        let path = leak(format!("C:\\Windows;\"{prompt_bin}\"")).as_str();
        for (what, machine, expected) in [
            (
                "a Developer Prompt: its variables and cl.exe on PATH",
                tools()
                    .var("VCINSTALLDIR", "C:\\VS\\VC\\")
                    .var("PATH", path)
                    .file(&format!("{prompt_bin}\\cl.exe"), ""),
                "environment".to_string(),
            ),
            (
                "VCToolsInstallDir is one of them",
                Machine::new()
                    .var(
                        "VCToolsInstallDir",
                        "C:\\VS\\VC\\Tools\\MSVC\\14.38.33130\\",
                    )
                    .var("PATH", prompt_bin)
                    .file(&format!("{prompt_bin}\\cl.exe"), ""),
                "environment".to_string(),
            ),
            (
                "the variables without cl.exe on PATH are not a prompt",
                tools().var("VCINSTALLDIR", "C:\\VS\\VC\\"),
                installed(BUILD_TOOLS, "14.38.33130", "10.0.22621.0"),
            ),
            (
                "cl.exe on PATH without the variables is not one either",
                tools()
                    .var("PATH", prompt_bin)
                    .file(&format!("{prompt_bin}\\cl.exe"), ""),
                installed(BUILD_TOOLS, "14.38.33130", "10.0.22621.0").replace(
                    ";C:\\Windows\\system32;C:\\Windows",
                    &format!(";{prompt_bin}"),
                ),
            ),
            (
                "INCLUDE and LIB already set are kept, and no SDK is needed",
                Machine::new()
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .var("INCLUDE", "C:\\mine\\include")
                    .var("LIB", "C:\\mine\\lib"),
                installed(BUILD_TOOLS, "14.38.33130", "-")
                    .lines()
                    .filter(|line| !line.starts_with("INCLUDE") && !line.starts_with("LIB"))
                    .collect::<Vec<_>>()
                    .join("\n"),
            ),
            (
                "INCLUDE alone is kept",
                tools().var("INCLUDE", "C:\\mine\\include"),
                installed(BUILD_TOOLS, "14.38.33130", "10.0.22621.0")
                    .lines()
                    .filter(|line| !line.starts_with("INCLUDE"))
                    .collect::<Vec<_>>()
                    .join("\n"),
            ),
        ] {
            assert_eq!(found(&machine, HOST, HOST), Ok(expected), "{what}");
        }
    }

    #[test]
    fn other_hosts_and_targets() {
        let dir = format!("{BUILD_TOOLS}\\VC\\Tools\\MSVC\\14.38.33130\\bin");
        for (host, target, bins, cl, path) in [
            // 32-bit tools for 32-bit code; the host's own go on PATH.
            (
                HOST,
                "i686-pc-windows-msvc",
                X64_TOOLS,
                "Hostx64\\x86",
                "Hostx64\\x86;{dir}\\Hostx64\\x64",
            ),
            // A 32-bit host runs the 32-bit tools.
            (
                "i686-pc-windows-msvc",
                "i686-pc-windows-msvc",
                X64_TOOLS,
                "Hostx86\\x86",
                "Hostx86\\x86",
            ),
            // A 64-bit host without 64-bit tools runs the 32-bit ones.
            (
                HOST,
                "i686-pc-windows-msvc",
                &[("x86", "x86")],
                "Hostx86\\x86",
                "Hostx86\\x86",
            ),
            // Windows on Arm: its own tools, else the x64 ones.
            (
                "aarch64-pc-windows-msvc",
                "aarch64-pc-windows-msvc",
                &[("arm64", "arm64"), ("x64", "arm64")],
                "Hostarm64\\arm64",
                "Hostarm64\\arm64",
            ),
            (
                "aarch64-pc-windows-msvc",
                "aarch64-pc-windows-msvc",
                &[("x64", "arm64"), ("x64", "x64")],
                "Hostx64\\arm64",
                "Hostx64\\arm64;{dir}\\Hostx64\\x64",
            ),
        ] {
            let arch = &cl[cl.find('\\').unwrap() + 1..];
            let mut machine = Machine::new()
                .toolset(BUILD_TOOLS, "14.38.33130", bins)
                .dir(&format!("{KITS}\\Include\\10.0.22621.0\\ucrt"))
                .dir(&format!("{KITS}\\Include\\10.0.22621.0\\um"))
                .dir(&format!("{KITS}\\Include\\10.0.22621.0\\shared"));
            for part in ["ucrt", "um"] {
                machine = machine.dir(&format!("{KITS}\\Lib\\10.0.22621.0\\{part}\\{arch}"));
            }
            let text = found(&machine, host, target).unwrap();
            let lines: Vec<_> = text.lines().collect();
            assert_eq!(
                lines[0],
                format!("cl {dir}\\{cl}\\cl.exe"),
                "{host} {target}"
            );
            assert!(
                lines[3].starts_with(&format!(
                    "LIB {BUILD_TOOLS}\\VC\\Tools\\MSVC\\14.38.33130\\lib\\{arch};"
                )),
                "{text}"
            );
            let path = path.replace("{dir}", &dir);
            assert!(
                lines[4].starts_with(&format!("PATH {dir}\\{path};C:\\Windows")),
                "{host} {target}: {text}"
            );
        }
    }

    #[test]
    fn failures_say_what_to_install() {
        let workload =
            "Install the Visual Studio Build Tools with the 'Desktop development with C++' workload";
        for (what, machine, host, expected) in [
            ("nothing installed", Machine::new(), HOST, &[workload, "cl.exe for Hostx64\\x64"][..]),
            (
                "vswhere finds nothing",
                Machine::new().vswhere(""),
                HOST,
                &[workload],
            ),
            (
                "an installation without the C++ tools",
                Machine::new()
                    .vswhere("C:\\Program Files\\Microsoft Visual Studio\\2022\\Community\r\n")
                    .dir("C:\\Program Files\\Microsoft Visual Studio\\2022\\Community\\Common7"),
                HOST,
                &[workload],
            ),
            (
                "no Program Files at all",
                Machine::default(),
                HOST,
                &[workload],
            ),
            (
                "the tools but only an SDK without um",
                Machine::new()
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .sdk("10.0.26100.0", &["ucrt", "shared"]),
                HOST,
                &[
                    "MSVC 14.38.33130 is installed in C:\\Program Files (x86)\\Microsoft Visual Studio\\2022\\BuildTools",
                    "no Windows 10 or 11 SDK",
                    workload,
                    "INCLUDE and LIB",
                ],
            ),
            (
                "an SDK without the target's libraries",
                Machine::new()
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .dir(&format!("{KITS}\\Include\\10.0.22621.0\\ucrt"))
                    .dir(&format!("{KITS}\\Include\\10.0.22621.0\\um"))
                    .dir(&format!("{KITS}\\Include\\10.0.22621.0\\shared"))
                    .dir(&format!("{KITS}\\Lib\\10.0.22621.0\\um\\x64")),
                HOST,
                &["no Windows 10 or 11 SDK", "x64 libraries"],
            ),
            (
                "an SDK whose um headers are missing",
                Machine::new()
                    .toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS)
                    .sdk("10.0.22621.0", &["ucrt", "shared"])
                    .dir(&format!("{KITS}\\Lib\\10.0.22621.0\\um\\x64")),
                HOST,
                &["no Windows 10 or 11 SDK"],
            ),
            (
                "an architecture MSVC has no tools for",
                Machine::new().toolset(BUILD_TOOLS, "14.38.33130", X64_TOOLS),
                "riscv64gc-pc-windows-msvc",
                &["MSVC has no C++ tools for riscv64gc-pc-windows-msvc"],
            ),
        ] {
            let reason = found(&machine, host, host).unwrap_err();
            for part in expected {
                assert!(reason.contains(part), "{what}: {reason}");
            }
        }
    }

    #[test]
    fn versions_compare_as_numbers() {
        for (a, b, newer) in [
            ("14.40.33807", "14.9.10000", true),
            ("14.38.33130", "14.38.33129", true),
            ("10.0.22621.0", "10.0.22621", false),
            ("10.0.22621", "10.0.22621.0", false),
            ("10.0.22621.1", "10.0.22621", true),
            ("14.38", "14.38", false),
            ("2", "10", false),
        ] {
            assert_eq!(msvc::newer(a, b), newer, "{a} newer than {b}");
        }
    }
}
