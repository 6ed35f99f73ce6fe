//! Compile-fail tests.
//!
//! Every `ui/*.rs` is compiled by rustc against the built `moorage` crate.
//! The compiler's output, with machine paths replaced by `$DIR`, `$WORKSPACE`
//! and `$RUST` and positions in the runtime crate by `LL:CC`, must equal the
//! reviewed `ui/*.stderr` beside it: message and location are both part of
//! the feature. A case without a `.stderr` must compile without a word.
//!
//! A case's leading comment lines may hold directives:
//! - `// edition:2015` compiles it as that edition (2021 otherwise);
//!   `// edition:2015 2018 2024` once as each, with one expected output;
//! - `// clippy` compiles it with clippy-driver, with the pedantic and
//!   nursery groups on, so that the lints of generated code are checked too;
//! - `// extern: NAME` gives the case the runtime crate under another name,
//!   as a renamed dependency does (`NAME = { package = "moorage" }`).
//!
//! After a deliberate change, `MOORAGE_UI_OVERWRITE=1 cargo test -p
//! moorage-tests --test ui` writes the new outputs; review them in the diff.

use std::path::{Path, PathBuf};
use std::process::Command;
use std::{env, fs, thread};

struct Setup {
    rustc: PathBuf,
    clippy: PathBuf,
    extern_moorage: PathBuf,
    deps: PathBuf,
    workspace: PathBuf,
    sysroot: String,
    out_dir: PathBuf,
}

#[test]
fn ui() {
    let ui_dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("ui");
    let setup = setup();
    let mut cases: Vec<PathBuf> = fs::read_dir(&ui_dir)
        .expect("ui directory")
        .map(|entry| entry.expect("ui entry").path())
        .filter(|path| path.extension().is_some_and(|e| e == "rs"))
        .collect();
    cases.sort();
    assert!(
        !cases.is_empty(),
        "no ui cases found in {}",
        ui_dir.display()
    );

    let overwrite = env::var_os("MOORAGE_UI_OVERWRITE").is_some();
    let threads = thread::available_parallelism()
        .map_or(2, |n| n.get())
        .min(8);
    let chunk = cases.len().div_ceil(threads);
    let failures: Vec<String> = thread::scope(|scope| {
        let handles: Vec<_> = cases
            .chunks(chunk)
            .map(|chunk| {
                scope.spawn(|| {
                    chunk
                        .iter()
                        .filter_map(|case| run_case(&setup, &ui_dir, case, overwrite))
                        .collect::<Vec<_>>()
                })
            })
            .collect();
        handles
            .into_iter()
            .flat_map(|h| h.join().expect("ui worker"))
            .collect()
    });
    assert!(
        failures.is_empty(),
        "{} of {} ui cases failed:\n\n{}",
        failures.len(),
        cases.len(),
        failures.join("\n\n")
    );
}

/// Compiles one case, once per edition it names; returns a report when any
/// output does not match.
fn run_case(setup: &Setup, ui_dir: &Path, case: &Path, overwrite: bool) -> Option<String> {
    let source = fs::read_to_string(case).expect("read case");
    let directives: Vec<&str> = source
        .lines()
        .take_while(|l| l.starts_with("//"))
        .map(|l| l.trim_start_matches('/').trim())
        .collect();
    let editions: Vec<&str> = directives
        .iter()
        .find_map(|d| d.strip_prefix("edition:"))
        .map_or_else(|| vec!["2021"], |list| list.split_whitespace().collect());
    let clippy = directives.contains(&"clippy");
    let name = directives
        .iter()
        .find_map(|d| d.strip_prefix("extern:"))
        .map_or("moorage", str::trim);
    let reports: Vec<String> = editions
        .iter()
        .filter_map(|edition| {
            run_edition(
                setup,
                ui_dir,
                case,
                Options {
                    edition,
                    clippy,
                    name,
                },
                overwrite,
            )
        })
        .collect();
    (!reports.is_empty()).then(|| reports.join("\n\n"))
}

/// How one case is compiled.
struct Options<'a> {
    edition: &'a str,
    clippy: bool,
    /// The name the runtime crate goes by.
    name: &'a str,
}

fn run_edition(
    setup: &Setup,
    ui_dir: &Path,
    case: &Path,
    options: Options<'_>,
    overwrite: bool,
) -> Option<String> {
    let Options {
        edition,
        clippy,
        name,
    } = options;
    let stem = case
        .file_stem()
        .and_then(|s| s.to_str())
        .expect("case name");
    let mut command = Command::new(if clippy { &setup.clippy } else { &setup.rustc });
    if clippy {
        command.args(["-W", "clippy::pedantic", "-W", "clippy::nursery"]);
    }
    let output = command
        .arg(format!("--edition={edition}"))
        .args([
            "--crate-type=lib",
            "--emit=metadata",
            "--error-format=human",
            "--color=never",
        ])
        .arg(format!(
            "--crate-name=ui_{}_{edition}",
            stem.replace('-', "_")
        ))
        .arg("--out-dir")
        .arg(&setup.out_dir)
        .arg("--extern")
        .arg(format!("{name}={}", setup.extern_moorage.display()))
        .arg("-L")
        .arg(format!("dependency={}", setup.deps.display()))
        .arg(case)
        .output()
        .expect("run rustc");
    let actual = normalize(&String::from_utf8_lossy(&output.stderr), ui_dir, setup);
    let expected_path = case.with_extension("stderr");
    if overwrite {
        if actual.is_empty() {
            let _ = fs::remove_file(&expected_path);
        } else {
            fs::write(&expected_path, &actual).expect("write stderr");
        }
        return None;
    }
    let expected = fs::read_to_string(&expected_path)
        .unwrap_or_default()
        .replace("\r\n", "\n");
    let should_fail = expected.contains("error");
    if output.status.success() == should_fail {
        let verdict = if should_fail {
            "compiled, but should fail"
        } else {
            "failed, but should compile"
        };
        return Some(format!(
            "{} (edition {edition}): {verdict}\n--- actual output:\n{actual}",
            case.display()
        ));
    }
    (actual != expected).then(|| {
        format!(
            "{} (edition {edition}): the compiler's output differs from {}\n--- expected:\n{expected}\n--- actual:\n{actual}",
            case.display(),
            expected_path.display()
        )
    })
}

fn normalize(stderr: &str, ui_dir: &Path, setup: &Setup) -> String {
    let mut text = stderr.replace("\r\n", "\n");
    text = text.replace(&format!("{}/", ui_dir.display()), "$DIR/");
    text = text.replace(&setup.workspace.display().to_string(), "$WORKSPACE");
    text = text.replace(&setup.sysroot, "$RUST");
    // Library sources are named by a commit hash when rust-src is missing.
    let mut out = String::with_capacity(text.len());
    for line in text.lines() {
        let line = match (line.find("/rustc/"), line.find("/library/")) {
            (Some(start), Some(end)) if start < end => {
                format!("{}$RUST{}", &line[..start], &line[end..])
            }
            _ => line.to_string(),
        };
        // Notes that point into the runtime crate keep its file but not its
        // line: that moves whenever its documentation does.
        let line = match line.find("--> moorage/src/lib.rs:") {
            Some(start) => format!("{}--> moorage/src/lib.rs:LL:CC", &line[..start]),
            None => line,
        };
        out.push_str(line.trim_end());
        out.push('\n');
    }
    let out = out.trim_end();
    if out.is_empty() {
        String::new()
    } else {
        format!("{out}\n")
    }
}

/// Builds `moorage` through cargo and asks it where the artifacts are.
fn setup() -> Setup {
    let workspace = Path::new(env!("CARGO_MANIFEST_DIR"))
        .parent()
        .expect("workspace")
        .to_path_buf();
    let cargo = env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let output = Command::new(&cargo)
        .args(["build", "--quiet", "-p", "moorage", "--message-format=json"])
        .current_dir(&workspace)
        .output()
        .expect("run cargo");
    assert!(
        output.status.success(),
        "cargo build -p moorage failed:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    let messages = String::from_utf8_lossy(&output.stdout);
    // The `.rmeta` stays in `deps`, beside the crates it depends on; the
    // `.rlib` may be a copy one level up.
    let rmeta = messages
        .lines()
        .filter(|line| {
            line.contains("\"reason\":\"compiler-artifact\"")
                && line.contains("\"name\":\"moorage\"")
        })
        .flat_map(filenames)
        .find(|name| name.ends_with(".rmeta"))
        .map(PathBuf::from)
        .expect("cargo reported no metadata for moorage");
    let deps = rmeta.parent().expect("deps directory").to_path_buf();
    let rustc = env::var_os("RUSTC").map_or_else(|| PathBuf::from("rustc"), PathBuf::from);
    let clippy = PathBuf::from("clippy-driver");
    let sysroot = Command::new(&rustc)
        .args(["--print", "sysroot"])
        .output()
        .expect("rustc --print sysroot");
    let sysroot = String::from_utf8_lossy(&sysroot.stdout).trim().to_string();
    let out_dir = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("ui");
    fs::create_dir_all(&out_dir).expect("ui output directory");
    Setup {
        rustc,
        clippy,
        extern_moorage: rmeta,
        deps,
        workspace,
        sysroot,
        out_dir,
    }
}

/// The `"filenames":[...]` of one cargo JSON message.
fn filenames(line: &str) -> Vec<String> {
    let Some(start) = line.find("\"filenames\":[") else {
        return Vec::new();
    };
    let rest = &line[start + "\"filenames\":[".len()..];
    let list = &rest[..rest.find(']').unwrap_or(rest.len())];
    list.split(',')
        .map(|name| name.trim().trim_matches('"').replace("\\\\", "\\"))
        .collect()
}
