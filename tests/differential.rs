//! Differential tests through the compiler.
//!
//! `macro_rules!` hands the attributes its fragments (`$e:expr`, `$t:ty`,
//! `$p:pat`, ...) wrapped in invisible groups, and the compiler reads the
//! tokens the attributes send back as they are: where a group is lost,
//! `$e * 2` with `$e = 1 + 2` reads as `1 + 2 * 2`; where two puncts are
//! glued, `< -` becomes `<-`. So every case here is a template that takes
//! fragments, written once and expanded twice: with the attributes, and as
//! the plain twin, the same item without them (a plain struct, and the drop
//! hook as an ordinary trait method that the program calls where the value
//! drops). Both programs are built by rustc against the built `moorage` and
//! run. Each case prints one line, what it read through its projections or
//! what its hook recorded, and the line must be the same in both. Types are
//! checked by compiling: the templates bind projected fields to variables of
//! explicit types, written with the same fragments.
//!
//! The cases come from tables: fragment kinds times the positions that take
//! them (field types, array lengths, generic parameters, where clauses, drop
//! hook bodies and headers, `crate = $crate::..`). All of them are built as
//! edition 2021, and those marked so as 2015 too: four programs in all.
//!
//! A case that does not compile with the attributes is reported with the
//! compiler's messages and left out, so that the others still build and run;
//! a crash of the compiler is narrowed down to its case by building halves.
//! The generated programs stay in `target/tmp/differential/`;
//! `MOORAGE_DIFFERENTIAL=text` runs only the cases whose name contains
//! `text`.

use std::collections::BTreeMap;
use std::fmt::Write as _;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::{env, fs, thread};

#[test]
fn differential() {
    let setup = setup();
    let suite = suite();
    let filter = env::var("MOORAGE_DIFFERENTIAL").unwrap_or_default();
    let chosen: Vec<usize> = (0..suite.cases.len())
        .filter(|&c| suite.name(c).contains(&filter))
        .collect();
    assert!(!chosen.is_empty(), "no case matches `{filter}`");

    // Every edition's two programs build at once.
    let editions = ["2021", "2015"];
    let cases_of = |edition: &str| -> Vec<usize> {
        chosen
            .iter()
            .copied()
            .filter(|&c| edition != "2015" || suite.cases[c].old_edition)
            .collect()
    };
    let builds: Vec<[Outcome; 2]> = thread::scope(|scope| {
        let handles: Vec<_> = editions
            .iter()
            .map(|&edition| {
                [Mode::With, Mode::Plain].map(|mode| {
                    let (setup, suite, cases) = (&setup, &suite, cases_of(edition));
                    scope.spawn(move || {
                        let target = Target {
                            setup,
                            suite,
                            mode,
                            edition,
                        };
                        target.build(cases, &format!("{}-{edition}", mode.name()))
                    })
                })
            })
            .collect();
        handles
            .into_iter()
            .map(|pair| pair.map(|h| h.join().expect("build worker")))
            .collect()
    });

    let mut report = String::new();
    let mut failed = 0;
    let mut total = 0;
    for (edition, [with, plain]) in editions.iter().zip(&builds) {
        for (mode, outcome) in [("with the attributes", with), ("plain", plain)] {
            for message in &outcome.broken {
                let _ = writeln!(
                    report,
                    "[{edition}] the program {mode} fails outside its cases:\n{}\n",
                    indent(message)
                );
            }
        }
        for case in cases_of(edition) {
            total += 1;
            let problem = if let Some(message) = plain.failed.get(&case) {
                format!("the plain twin fails, so the case proves nothing:\n{message}")
            } else if let Some(message) = with.failed.get(&case) {
                format!("fails with the attributes:\n{message}")
            } else {
                match (plain.seen.get(&case), with.seen.get(&case)) {
                    (Some(expected), Some(actual)) if actual == expected => continue,
                    (Some(expected), Some(actual)) => {
                        format!("plain twin:      {expected}\nwith attributes: {actual}")
                    }
                    _ => "not run: its program fails (above)".to_string(),
                }
            };
            failed += 1;
            let _ = writeln!(
                report,
                "[{edition}] {}\n{}\n",
                suite.name(case),
                indent(&problem)
            );
        }
    }
    assert!(
        failed == 0,
        "{failed} of {total} differential cases failed (programs in {}):\n\n{report}",
        setup.out_dir.display()
    );
}

// ---------------------------------------------------------------------------
// The cases.

/// A position that fragments go into: one `macro_rules!` rule, which the
/// program of each twin defines with the twin's own text.
struct Template {
    name: String,
    /// What the rule matches after `$m:ident;`, the name of the case's
    /// module (for paths like `$crate::$m::S`).
    matcher: String,
    /// The items of both twins; the plain one has them without the
    /// attributes of moorage.
    items: String,
    /// What only the twin with the attributes has.
    with: String,
    /// What only the plain twin has.
    plain: String,
}

struct Case {
    template: usize,
    /// The fragments; `{m}` stands for the case's module.
    args: String,
    /// Also built as edition 2015.
    old_edition: bool,
}

#[derive(Default)]
struct Suite {
    templates: Vec<Template>,
    cases: Vec<Case>,
}

impl Suite {
    fn name(&self, case: usize) -> String {
        let case = &self.cases[case];
        format!("{} <- {}", self.templates[case.template].name, case.args)
    }

    fn template(&mut self, template: Template) -> usize {
        self.templates.push(template);
        self.templates.len() - 1
    }

    /// A case in both editions, or in 2021 alone.
    fn case(&mut self, template: usize, args: &str, old_edition: bool) {
        self.cases.push(Case {
            template,
            args: args.to_string(),
            old_edition,
        });
    }

    /// A template whose twins differ only in the attributes.
    fn shared(&mut self, name: &str, matcher: &str, items: &str) -> usize {
        self.template(Template {
            name: name.to_string(),
            matcher: matcher.to_string(),
            items: items.to_string(),
            with: String::new(),
            plain: String::new(),
        })
    }
}

/// Named drop-hook bodies.
type Bodies = &'static [(&'static str, &'static str)];

/// A drop hook's attributes and header, and the fragments that go in.
struct Header {
    declare: String,
    attribute: String,
    header: &'static str,
    matcher: &'static str,
    fragments: &'static [&'static str],
}

/// Fills `{KEY}` placeholders.
fn fill(text: &str, pairs: &[(&str, &str)]) -> String {
    pairs.iter().fold(text.to_string(), |text, (key, value)| {
        text.replace(&format!("{{{key}}}"), value)
    })
}

/// The ways a type's fields are laid out: a declaration with `{FT}` for the
/// field type under test, a constructor, a pattern with `@` for the type it
/// matches, and whether that pattern can fail.
struct Shape {
    name: &'static str,
    decl: &'static str,
    ctor: &'static str,
    pattern: &'static str,
    refutable: bool,
}

const FIELD_SHAPES: [Shape; 4] = [
    Shape {
        name: "struct, named",
        decl: "struct S<T: Iterator> { #[pin] a: {FT}, b: {FT}, t: PhantomData<T> }",
        ctor: "S::<T> { a: $v, b: $v, t: PhantomData }",
        pattern: "@ { a, b, .. }",
        refutable: false,
    },
    Shape {
        name: "struct, tuple",
        decl: "struct S<T: Iterator>(#[pin] {FT}, {FT}, PhantomData<T>);",
        ctor: "S::<T>($v, $v, PhantomData)",
        pattern: "@(a, b, _)",
        refutable: false,
    },
    Shape {
        name: "enum, named",
        decl: "enum S<T: Iterator> { V { #[pin] a: {FT}, b: {FT}, t: PhantomData<T> }, W }",
        ctor: "S::<T>::V { a: $v, b: $v, t: PhantomData }",
        pattern: "@::V { a, b, .. }",
        refutable: true,
    },
    Shape {
        name: "enum, tuple",
        decl: "enum S<T: Iterator> { V(#[pin] {FT}, {FT}, PhantomData<T>), W }",
        ctor: "S::<T>::V($v, $v, PhantomData)",
        pattern: "@::V(a, b, _)",
        refutable: true,
    },
];

/// A pinned field `a` and an unpinned `b`, both of type `{FT}`, read
/// through every projection; the plain twin reads them directly. Both are
/// `Unpin` exactly when `{FT}` is.
const FIELD_WITH: &str = r#"
impl<T: Iterator<Item = u8>> S<T> {
    fn observe() -> String {
        let mut s = Box::pin({CTOR});
        let mut seen = Vec::new();
        let {PROJ} = s.as_mut().project(){ELSE};
        let a: Pin<&mut {FT}> = a;
        let b: &mut {FT} = b;
        seen.push(format!("{:?} {:?}", a, b));
        let {PROJ_REF} = s.as_ref().project_ref(){ELSE};
        let a: Pin<&{FT}> = a;
        let b: &{FT} = b;
        seen.push(format!("{:?} {:?}", a, b));
        let {PROJ_OWN} = s.as_mut().project_replace({CTOR}){ELSE};
        let _: PhantomData<{FT}> = a;
        let b: {FT} = b;
        seen.push(format!("{:?}", b));
        seen.join(" / ")
    }
}
pub fn run() -> String {
    let unpin = (&Probe::<S<::std::ops::Range<u8>>>(PhantomData)).unpin();
    format!("{} / Unpin: {}", S::<::std::ops::Range<u8>>::observe(), unpin)
}
"#;

const FIELD_PLAIN: &str = r#"
impl<T: Iterator<Item = u8>> S<T> {
    fn observe() -> String {
        let mut s = {CTOR};
        let mut seen = Vec::new();
        let {PLAIN} = &mut s{ELSE};
        let a: &mut {FT} = a;
        let b: &mut {FT} = b;
        seen.push(format!("{:?} {:?}", a, b));
        let {PLAIN} = &s{ELSE};
        let a: &{FT} = a;
        let b: &{FT} = b;
        seen.push(format!("{:?} {:?}", a, b));
        let {PLAIN} = ::std::mem::replace(&mut s, {CTOR}){ELSE};
        let b: {FT} = b;
        seen.push(format!("{:?}", b));
        seen.join(" / ")
    }
}
pub fn run() -> String {
    let unpin = (&Probe::<S<::std::ops::Range<u8>>>(PhantomData)).unpin();
    format!("{} / Unpin: {}", S::<::std::ops::Range<u8>>::observe(), unpin)
}
"#;

/// Sized field types and a value of each: types that start with `::`, `<`
/// or `&`, that end with `>` or hold `->` or `<-`, `Self`, an expression
/// inside a type.
const SIZED: &[(&str, &str)] = &[
    ("u8", "7"),
    ("::core::primitive::u8", "7"),
    ("<T as Iterator>::Item", "7"),
    ("Option<<T as Iterator>::Item>", "Some(7)"),
    ("[u8; 1 + 2]", "[1, 2, 3]"),
    ("Vec<Vec<u8>>", "vec![vec![7]]"),
    ("PhantomData<fn() -> u8>", "PhantomData"),
    ("PhantomData<Self>", "PhantomData"),
    ("&'static (dyn Debug + Sync)", "&7"),
    ("PhantomPinned", "PhantomPinned"),
    ("&'static &'static u8", "&&7"),
    ("Arr<-1>", "Arr"),
];

/// Types behind `&'static`: trait objects with bounds, which a reference
/// must not split (`&'static dyn Debug + Sync` is ambiguous), and unsized
/// types.
const REFERENTS: &[(&str, &str)] = &[
    ("dyn Debug + Sync", "&7"),
    ("dyn Debug + Send + Sync + 'static", "&7"),
    ("str", "\"x\""),
    ("[u8]", "&[7, 8]"),
];

/// Integer expressions whose grouping decides their value.
const INTEGERS: &[&str] = &[
    "S::K + 1",
    "Self::K + 1",
    "1_i32 + 2",
    "S::K - 4",
    "-3_i32",
    "Self::K",
];

/// Where-clause predicates `$t: $b` and a value for `T` that meets them.
const PREDICATES: &[&str] = &[
    "T, Clone, 7_u8",
    "T, ::core::clone::Clone, 7_u8",
    "::std::vec::Vec<T>, Clone, 7_u8",
    "<T as Same>::Me, Clone, 7_u8",
    "T, Iterator<Item = u8>, 0..3_u8",
    "T, Fn(u8) -> u8, |x: u8| x",
    "*const T, Clone, 7_u8",
    "[T; 1 + 2], Clone, 7_u8",
    "Arr<-1>, Debug, 7_u8",
];

fn suite() -> Suite {
    let mut suite = Suite::default();

    // Field types, in every shape of type, through every projection.
    let field_positions: [(&str, &[(&str, &str)]); 3] = [
        ("$t", SIZED),
        ("&'static $t", REFERENTS),
        (
            "$crate::Id<$t>",
            &[("u8", "7"), ("<T as Iterator>::Item", "7")],
        ),
    ];
    for (index, shape) in FIELD_SHAPES.iter().enumerate() {
        for (ft, fragments) in field_positions {
            let pattern = |name: &str| shape.pattern.replace('@', name);
            let pairs = [
                ("CTOR", shape.ctor),
                (
                    "ELSE",
                    if shape.refutable {
                        " else { unreachable!() }"
                    } else {
                        ""
                    },
                ),
                ("PROJ", &pattern("P")),
                ("PROJ_REF", &pattern("PR")),
                ("PROJ_OWN", &pattern("PO")),
                ("PLAIN", &pattern("S")),
                ("FT", ft),
            ];
            let template = suite.template(Template {
                name: format!("field `{ft}` ({})", shape.name),
                matcher: "$t:ty, $v:expr".to_string(),
                items: format!(
                    "#[moorage(project = P, project_ref = PR, project_replace = PO)]\n{}",
                    fill(shape.decl, &pairs)
                ),
                with: fill(FIELD_WITH, &pairs),
                plain: fill(FIELD_PLAIN, &pairs),
            });
            for (ty, value) in fragments {
                suite.case(template, &format!("{ty}, {value}"), index == 0);
            }
        }
    }

    // Array lengths: the projections must count what the type counts.
    let array_shapes = [
        (
            "struct",
            "struct S { #[pin] a: [u8; {LEN}], b: [u8; {LEN}] }",
            "S { a: [0; {LEN}], b: [0; {LEN}] }",
            "@ { a, b }",
            "",
        ),
        (
            "enum",
            "enum S { V(#[pin] [u8; {LEN}], [u8; {LEN}]), W }",
            "S::V([0; {LEN}], [0; {LEN}])",
            "@::V(a, b)",
            " else { unreachable!() }",
        ),
    ];
    for (index, (shape, decl, ctor, pattern, otherwise)) in array_shapes.into_iter().enumerate() {
        for len in ["$n * 2", "10 - $n", "$n * Self::N"] {
            let pairs = [
                ("DECL", decl),
                ("CTOR", ctor),
                ("P", &pattern.replace('@', "P")),
                ("PO", &pattern.replace('@', "PO")),
                ("PLAIN", &pattern.replace('@', "S")),
                ("ELSE", otherwise),
                ("LEN", len),
            ];
            let template = suite.template(Template {
                name: format!("array length `{len}` ({shape})"),
                matcher: "$n:expr".to_string(),
                items: fill(
                    "#[moorage(project = P, project_ref = PR, project_replace = PO)]\n{DECL}\nimpl S { const N: usize = 3; }",
                    &pairs,
                ),
                with: fill(
                    r#"impl S { fn observe() -> String {
                        let mut s = Box::pin({CTOR});
                        let {P} = s.as_mut().project(){ELSE};
                        let a: Pin<&mut [u8; {LEN}]> = a;
                        let b: &mut [u8; {LEN}] = b;
                        let first = format!("{} {}", a.len(), b.len());
                        let {PO} = s.as_mut().project_replace({CTOR}){ELSE};
                        let b: [u8; {LEN}] = b;
                        format!("{} / {}", first, b.len())
                    } }
                    pub fn run() -> String { S::observe() }"#,
                    &pairs,
                ),
                plain: fill(
                    r#"impl S { fn observe() -> String {
                        let mut s = {CTOR};
                        let {PLAIN} = &mut s{ELSE};
                        let a: &mut [u8; {LEN}] = a;
                        let b: &mut [u8; {LEN}] = b;
                        let first = format!("{} {}", a.len(), b.len());
                        let {PLAIN} = ::std::mem::replace(&mut s, {CTOR}){ELSE};
                        let b: [u8; {LEN}] = b;
                        format!("{} / {}", first, b.len())
                    } }
                    pub fn run() -> String { S::observe() }"#,
                    &pairs,
                ),
            });
            for n in ["1 + 2", "K + 1", "3", "{ 1 + 2 }", "Self::N - 1"] {
                suite.case(template, n, index == 0);
            }
        }
    }

    // Generic parameters: defaults the projection types must share, const
    // parameter types, lifetimes that might meet the projection's own.
    let type_default = suite.template(Template {
        name: "type parameter default `T = $t`".to_string(),
        matcher: "$t:ty, $v:expr".to_string(),
        items: "#[moorage(project = P, project_ref = PR)]\nstruct S<T = $t> { #[pin] a: T, b: T }".to_string(),
        with: r#"fn observe(p: P<'_>) -> String {
                let a: Pin<&mut $t> = p.a;
                let b: &mut $t = p.b;
                format!("{:?} {:?}", a, b)
            }
            pub fn run() -> String { let mut s: Pin<Box<S>> = Box::pin(S { a: $v, b: $v }); observe(s.as_mut().project()) }"#.to_string(),
        plain: r#"fn observe(s: &mut S) -> String {
                let a: &mut $t = &mut s.a;
                let b: &mut $t = &mut s.b;
                format!("{:?} {:?}", a, b)
            }
            pub fn run() -> String { let mut s: S = S { a: $v, b: $v }; observe(&mut s) }"#.to_string(),
    });
    for args in [
        "u8, 7",
        "::core::primitive::u8, 7",
        "<u8 as Tr>::A, 7",
        "Option<<u8 as Tr>::A>, Some(7)",
        "[u8; 1 + 2], [1, 2, 3]",
        "Vec<Vec<u8>>, vec![vec![7]]",
        "PhantomData<fn() -> u8>, PhantomData",
        "&'static (dyn Debug + Sync), &7",
        "&'static str, \"x\"",
        "Arr<-1>, Arr",
    ] {
        suite.case(type_default, args, false);
    }
    for default in ["$e * 2", "10 - $e"] {
        let pairs = [("DEFAULT", default)];
        let template = suite.template(Template {
            name: format!("const parameter default `{{ {default} }}`"),
            matcher: "$e:expr".to_string(),
            items: fill("#[moorage(project = P, project_ref = PR)]\nstruct S<const N: usize = { {DEFAULT} }> { #[pin] a: [u8; N], b: [u8; N] }", &pairs),
            with: r#"fn observe(p: P<'_>) -> String { format!("{} {}", p.a.len(), p.b.len()) }
                pub fn run() -> String {
                    let mut s: Pin<Box<S>> = Box::pin(S { a: Default::default(), b: Default::default() });
                    observe(s.as_mut().project())
                }"#.to_string(),
            plain: r#"fn observe(s: &mut S) -> String { format!("{} {}", s.a.len(), s.b.len()) }
                pub fn run() -> String {
                    let mut s: S = S { a: Default::default(), b: Default::default() };
                    observe(&mut s)
                }"#.to_string(),
        });
        for e in ["1 + 2", "K + 1", "3"] {
            suite.case(template, e, false);
        }
    }
    let const_type = suite.template(Template {
        name: "const parameter type `const N: $t`".to_string(),
        matcher: "$t:ty, $v:expr".to_string(),
        items: "#[moorage(project = P, project_ref = PR)]\nstruct S<const N: $t> { #[pin] a: u8, b: u8 }".to_string(),
        with: r#"fn observe<const N: $t>(p: P<'_, N>) -> String { format!("{:?} {} {}", N, p.a, p.b) }
            pub fn run() -> String { observe(Box::pin(S::<{ $v }> { a: 1, b: 2 }).as_mut().project()) }"#.to_string(),
        plain: r#"fn observe<const N: $t>(s: &mut S<N>) -> String { format!("{:?} {} {}", N, s.a, s.b) }
            pub fn run() -> String { observe(&mut S::<{ $v }> { a: 1, b: 2 }) }"#.to_string(),
    });
    for args in [
        "u8, 7",
        "::core::primitive::u8, 7",
        "bool, true",
        "char, 'x'",
    ] {
        suite.case(const_type, args, false);
    }
    let lifetime = suite.template(Template {
        name: "lifetime parameter `$l`".to_string(),
        matcher: "$l:lifetime".to_string(),
        items: "#[moorage(project = P, project_ref = PR)]\nstruct S<$l, T: Debug + $l> where T: $l { #[pin] a: &$l T, b: &$l T }".to_string(),
        with: r#"fn observe<$l>(p: P<'_, $l, u8>) -> String {
                let a: Pin<&mut &$l u8> = p.a;
                let b: &mut &$l u8 = p.b;
                format!("{:?} {:?}", a, b)
            }
            pub fn run() -> String { observe(Box::pin(S { a: &7, b: &8 }).as_mut().project()) }"#.to_string(),
        plain: r#"fn observe<$l>(s: &mut S<$l, u8>) -> String {
                let a: &mut &$l u8 = &mut s.a;
                let b: &mut &$l u8 = &mut s.b;
                format!("{:?} {:?}", a, b)
            }
            pub fn run() -> String { observe(&mut S { a: &7, b: &8 }) }"#.to_string(),
    });
    for l in ["'a", "'pin", "'pin_", "'__pin"] {
        suite.case(lifetime, l, true);
    }

    // Field names, visibilities and attributes from fragments.
    let names = suite.template(Template {
        name: "field names `$f`, `$g`".to_string(),
        matcher: "$f:ident, $g:ident".to_string(),
        items: "#[moorage(project = P, project_ref = PR, project_replace = PO)]\nstruct S { #[pin] $f: u8, $g: u8 }".to_string(),
        with: r#"pub fn run() -> String {
                let mut s = Box::pin(S { $f: 1, $g: 2 });
                let P { $f: a, $g: b } = s.as_mut().project();
                let a: Pin<&mut u8> = a;
                let first = format!("{} {}", a, b);
                let PO { $g: b, .. } = s.as_mut().project_replace(S { $f: 3, $g: 4 });
                format!("{} / {}", first, b)
            }"#.to_string(),
        plain: r#"pub fn run() -> String {
                let mut s = S { $f: 1, $g: 2 };
                let S { $f: a, $g: b } = &mut s;
                let first = format!("{} {}", a, b);
                let S { $g: b, .. } = ::std::mem::replace(&mut s, S { $f: 3, $g: 4 });
                format!("{} / {}", first, b)
            }"#.to_string(),
    });
    for args in [
        "a, b",
        "r#type, r#move",
        "__0, __1",
        "__1, __0",
        "__self, pin",
    ] {
        suite.case(names, args, true);
    }
    let visibility = suite.template(Template {
        name: "visibility `$v` of the type and its fields".to_string(),
        matcher: "$v:vis struct".to_string(),
        items: "#[moorage(project = P, project_ref = PR)]\n$v struct S { #[pin] $v a: u8, $v b: u8 }".to_string(),
        with: r#"pub fn run() -> String { let mut s = Box::pin(S { a: 1, b: 2 }); let P { a, b } = s.as_mut().project(); format!("{} {}", a, b) }"#.to_string(),
        plain: r#"pub fn run() -> String { let mut s = S { a: 1, b: 2 }; let S { a, b } = &mut s; format!("{} {}", a, b) }"#.to_string(),
    });
    for v in [
        "struct",
        "pub struct",
        "pub(crate) struct",
        "pub(self) struct",
        "pub(super) struct",
        "pub(in crate::{m}) struct",
    ] {
        suite.case(visibility, v, false);
    }
    let meta = suite.template(Template {
        name: "field attribute `#[$a]`".to_string(),
        matcher: "$a:meta".to_string(),
        items: "#[moorage(project = P, project_ref = PR)]\n#[derive(Debug)]\nstruct S { #[pin] a: u8, #[pin] #[$a] b: u8, #[$a] c: u8 }".to_string(),
        with: r#"pub fn run() -> String {
                let mut s = Box::pin(S { a: 1, #[$a] b: 2, #[$a] c: 3 });
                let seen = format!("{:?}", s);
                let P { a, .. } = s.as_mut().project();
                let a: Pin<&mut u8> = a;
                format!("{} {}", seen, a)
            }"#.to_string(),
        plain: r#"pub fn run() -> String {
                let mut s = S { a: 1, #[$a] b: 2, #[$a] c: 3 };
                let seen = format!("{:?}", s);
                let S { a, .. } = &mut s;
                format!("{} {}", seen, a)
            }"#.to_string(),
    });
    for a in [
        "cfg(any())",
        "cfg(all())",
        "allow(unused)",
        "doc = \"b\"",
        "cfg_attr(all(), allow(unused))",
    ] {
        suite.case(meta, a, false);
    }

    // Where clauses: predicates that start with `::` or `<`, end with `>`
    // or hold `->`, with and without a trailing comma, and on a hook.
    let where_positions = [
        (
            "struct",
            "struct S<T> where {PRED} { #[pin] a: T, b: u8 }",
            "S { a: $x, b: 7 }",
            "@ { a, b }",
            "",
        ),
        (
            "struct, trailing comma",
            "struct S<T> where {PRED}, { #[pin] a: T, b: u8 }",
            "S { a: $x, b: 7 }",
            "@ { a, b }",
            "",
        ),
        (
            "tuple struct",
            "struct S<T>(#[pin] T, u8) where {PRED};",
            "S($x, 7)",
            "@(a, b)",
            "",
        ),
        (
            "enum",
            "enum S<T> where {PRED} { V(#[pin] T, u8), W }",
            "S::V($x, 7)",
            "@::V(a, b)",
            " else { unreachable!() }",
        ),
    ];
    for pred in ["$t: $b", "$crate::Id<$t>: $b"] {
        for (shape, decl, ctor, pattern, otherwise) in where_positions {
            if pred.contains("$crate") && shape != "struct" {
                continue;
            }
            let pairs = [
                ("DECL", decl),
                ("PRED", pred),
                ("CTOR", ctor),
                ("P", &pattern.replace('@', "P")),
                ("PLAIN", &pattern.replace('@', "S")),
                ("ELSE", otherwise),
            ];
            let template = suite.template(Template {
                name: format!("where `{pred}` ({shape})"),
                matcher: "$t:ty, $b:path, $x:expr".to_string(),
                items: fill("#[moorage(project = P)]\n{DECL}", &pairs),
                with: fill(
                    r#"fn observe<T>(s: Pin<&mut S<T>>) -> String where {PRED} {
                        let {P} = s.project(){ELSE};
                        let _: Pin<&mut T> = a;
                        let b: &mut u8 = b;
                        format!("{}", b)
                    }
                    pub fn run() -> String { observe(Box::pin({CTOR}).as_mut()) }"#,
                    &pairs,
                ),
                plain: fill(
                    r#"fn observe<T>(s: &mut S<T>) -> String where {PRED} {
                        let {PLAIN} = s{ELSE};
                        let _: &mut T = a;
                        let b: &mut u8 = b;
                        format!("{}", b)
                    }
                    pub fn run() -> String { observe(&mut {CTOR}) }"#,
                    &pairs,
                ),
            });
            for &args in PREDICATES {
                if pred.contains("$crate") && !args.starts_with("T,") {
                    continue;
                }
                suite.case(template, args, false);
            }
        }
    }
    let where_hook = suite.shared(
        "where `$t: $b` (struct and drop hook)",
        "$t:ty, $b:path, $x:expr",
        r#"#[moorage(PinnedDrop)]
        struct S<T> where $t: $b { #[pin] a: T, b: u8 }
        #[pinned_drop]
        impl<T> PinnedDrop for S<T> where $t: $b {
            fn drop(self: Pin<&mut Self>) { record(&self.b); }
        }
        pub fn run() -> String { finish(S { a: $x, b: 7 }); take_log() }"#,
    );
    for &args in PREDICATES {
        suite.case(where_hook, args, true);
    }

    // Drop hooks: the body must mean what it means in a plain method.
    let hook = |suite: &mut Suite, name: String, matcher: &str, receiver: &str, body: &str| {
        let items = fill(
            r#"#[moorage(PinnedDrop)]
            #[derive(Debug)]
            pub struct S { #[pin] x: i32, y: i32 }
            impl S { const K: i32 = 3; }
            pub mod inner { pub const V: i32 = 5; }
            #[pinned_drop]
            impl PinnedDrop for S {
                fn drop({RECEIVER}: Pin<&mut Self>) {
                    {BODY}
                }
            }
            pub fn run() -> String { finish(S { x: 1, y: 2 }); take_log() }"#,
            &[("RECEIVER", receiver), ("BODY", body)],
        );
        suite.shared(&name, matcher, &items)
    };
    for body in [
        "record(&($e * 2));",
        "record(&(-$e));",
        "record(&$e.pow(2));",
        "record(&($e as u8));",
        r#"record(&format!("{}", $e * 2));"#,
    ] {
        let template = hook(
            &mut suite,
            format!("hook `{body}`"),
            "$e:expr",
            "self",
            body,
        );
        for e in INTEGERS {
            suite.case(template, e, true);
        }
    }
    let fragment_bodies: &[(&str, &str, &[&str])] = &[
        (
            "$e:expr",
            "record(&$e(2));",
            &["|v: i32| v * Self::K", "|v: i32| v + 1"],
        ),
        (
            "$l:literal",
            "record(&$l.pow(2)); record(&($l * 2));",
            &["-3_i32", "3_i32"],
        ),
        (
            "$t:ty",
            "let r: &$t = &5_u8; record(r);",
            &[
                "dyn Debug + Sync",
                "dyn Debug + Send + 'static",
                "dyn Shows<Self> + Sync",
                "u8",
            ],
        ),
        (
            "$t:ty",
            "let r: &'static $t = &5_u8; record(r);",
            &["dyn Debug + Sync", "u8"],
        ),
        (
            "$t:ty",
            "let r = &5_u8 as &$t; record(r);",
            &["dyn Debug + Sync", "dyn Shows<Self> + Sync", "u8"],
        ),
        (
            "$t:ty",
            r#"record(&format!("{:?}", &5_u8 as &$t));"#,
            &["dyn Debug + Sync", "u8"],
        ),
        (
            "$t:ty",
            "record(&::std::mem::size_of::<$t>());",
            &["[u8; 1 + 2]", "Self", "(Self, u8)", "<u8 as Tr>::A"],
        ),
        ("$t:ty", "record(&<$t>::K);", &["Self", "S"]),
        (
            "$t:ty",
            "let v: $t = Default::default(); record(&v);",
            &[
                "<u8 as Tr>::A",
                "Option<<u8 as Tr>::A>",
                "::core::primitive::u8",
            ],
        ),
        (
            "$p:pat",
            "record(&matches!(self.x, $p));",
            &["-1..=1", "Self::K", "i32::MIN..=0", "1 | 2"],
        ),
        (
            "$p:pat",
            "record(&matches!(*self, $p));",
            &[
                "Self { x: 1, .. }",
                "S { x: 1, y: 2 }",
                "Self { .. }",
                "Self { x: 2, .. } | Self { y: 2, .. }",
            ],
        ),
        ("$i:ident", "record(&(Self::$i * 2));", &["K"]),
        ("$i:ident", "record(&self.$i);", &["x", "y"]),
        (
            "$b:block",
            "record(&($b * 2));",
            &["{ Self::K + 1 }", "{ let v = S::K; v + 1 }"],
        ),
        (
            "$s:stmt",
            "$s; record(&0);",
            &["record(&(Self::K + 1))", "let _unused = Self::K + 1"],
        ),
        (
            "$p:path",
            "record(&($p * 2)); record(&(-$p));",
            &["Self::K", "S::K", "self::inner::V", "crate::{m}::inner::V"],
        ),
        (
            "$a:meta",
            "#[$a] record(&1); record(&2);",
            &["cfg(any())", "cfg(all())", "allow(unused)"],
        ),
        (
            "$t:tt",
            "record(&($t * 2));",
            &["(S::K + 1)", "5", "{ Self::K + 1 }"],
        ),
        (
            "$l:lifetime",
            "let r: &$l i32 = &7; record(r);",
            &["'static", "'_"],
        ),
        (
            "$l:lifetime",
            "record(&($l: loop { break $l Self::K; }));",
            &["'a", "'outer"],
        ),
        (
            "$v:vis fn",
            "$v fn helper() -> i32 { S::K } record(&helper());",
            &["fn", "pub fn", "pub(crate) fn"],
        ),
    ];
    for &(matcher, body, fragments) in fragment_bodies {
        let template = hook(&mut suite, format!("hook `{body}`"), matcher, "self", body);
        for fragment in fragments {
            // A `pat` with a `|` at the top is 2021's; 2015 takes none.
            let old = !(matcher == "$p:pat" && fragment.contains(" | "));
            suite.case(template, fragment, old);
        }
    }
    let bodies: &[(&str, &str, &str)] = &[
        ("inline format args", "self", r#"record(&format!("{self:?}"));"#),
        ("format args", "self", r#"record(&format!("{:?}", self));"#),
        ("a local macro's rule for the token `self`", "self", r#"macro_rules! local { (self) => { "the token" }; ($e:expr) => { "an expression" }; } record(&local!(self));"#),
        ("a macro's rule for the token `self`", "self", "record(&which!(self));"),
        ("a macro's rule for the token `Self`", "self", "record(&which!(Self));"),
        ("stringify!", "self", "record(&stringify!(self.x));"),
        ("`Self { .. }` in matches!", "self", "record(&matches!(*self, Self { x: 1, .. }));"),
        ("`Self` in vec!", "self", "record(&vec![Self::K; 2]);"),
        ("`self::` in format!", "self", r#"record(&format!("{}", self::inner::V));"#),
        ("`self::` path", "self", "record(&(self::inner::V * 2));"),
        ("`$crate` paths", "self", r#"record(&($crate::$m::S::K * 2)); record(&format!("{}", $crate::K));"#),
        ("a local `__self`", "self", "let __self = 10; record(&(__self + self.x));"),
        ("a local `fn __drop_inner`", "self", "fn __drop_inner() -> i32 { 4 } record(&__drop_inner());"),
        ("a closure", "self", "let f = || self.x + self.y; record(&f());"),
        ("an early `return`", "self", "if self.x == 1 { record(&\"early\"); return; } record(&\"late\");"),
        ("a local macro taking an `expr`", "self", "macro_rules! twice { ($x:expr) => { $x * 2 }; } record(&twice!(Self::K + 1)); record(&twice!(self.x + 1));"),
        ("a local macro reading `self`", "self", "macro_rules! both { () => { self.x + self.y }; } record(&both!());"),
        ("`mut self`", "mut self", "let r: Pin<&mut Self> = self.as_mut(); record(&r.x);"),
        ("`self` moved", "self", "let p: Pin<&mut Self> = self; record(&p.y);"),
        ("a nested impl", "self", "struct Inner; impl Inner { fn me() -> Self { Inner } } let _ = Inner::me(); record(&Self::K);"),
        ("punctuation beside `self`", "self", "record(&(self.x & &self.y)); record(&(self.x < -self.y)); record(&(self.x..self.y)); record(&(-self.x..=-self.y)); record(&(self.x - -self.y));"),
        (
            "punctuation, spaced and glued",
            "self",
            "record(&[count!(< -), count!(<-), count!(- >), count!(->), count!(= >), count!(=>), count!(: :), count!(::), count!(. .), count!(..), count!(& &), count!(&&), count!(| |), count!(||), count!(< <), count!(<<)]);
            record(&[count!(&&self.x), count!(& &self.x), count!(..self.x), count!(self.x..)]);",
        ),
    ];
    for &(name, receiver, body) in bodies {
        let template = hook(&mut suite, format!("hook with {name}"), "", receiver, body);
        suite.case(template, "", true);
    }

    // Hooks of generic types, where `Self` stands for a type with
    // parameters, of an enum with a lifetime, of a tuple struct.
    let subjects: [(&str, &str, Bodies); 3] = [
        (
            "generic hook",
            r#"#[moorage(PinnedDrop)]
            #[derive(Debug)]
            pub struct G<'a, T: Debug> { #[pin] r: &'a T, n: i32 }
            impl<'a, T: Debug> G<'a, T> { const K: i32 = 3; }
            #[pinned_drop]
            impl<T: Debug> PinnedDrop for G<'_, T> {
                fn drop(self: Pin<&mut Self>) { {BODY} }
            }
            pub fn run() -> String { finish(G { r: &7_u8, n: 1 }); take_log() }"#,
            &[
                (
                    "`Self>=`",
                    "let v: Option<&Self>= None; record(&v.is_none());",
                ),
                ("`Self=`", "let r: &Self= &*self; record(&r.n);"),
                ("`Self::K`", "record(&(Self::K * 2));"),
                ("`<Self>::K`", "record(&<Self>::K);"),
                (
                    "`Self { .. }` in matches!",
                    "record(&matches!(*self, Self { n: 1, .. }));",
                ),
                ("inline format args", r#"record(&format!("{self:?}"));"#),
                (
                    "`Self` in a closure",
                    "let f = |s: &Self| -> i32 { s.n }; record(&f(&*self));",
                ),
            ],
        ),
        (
            "enum hook",
            r#"#[moorage(PinnedDrop)]
            #[derive(Debug)]
            pub enum E<'a, T: Debug> { A { r: &'a T }, B(#[pin] i32) }
            #[pinned_drop]
            impl<T: Debug> PinnedDrop for E<'_, T> {
                fn drop(self: Pin<&mut Self>) { {BODY} }
            }
            pub fn run() -> String { finish(E::A { r: &7_u8 }); finish(E::<u8>::B(3)); take_log() }"#,
            &[
                (
                    "`Self::A { .. }` in matches!",
                    "record(&matches!(*self, Self::A { .. }));",
                ),
                (
                    "`if let Self::A { r }`",
                    "if let Self::A { r } = &*self { record(r); }",
                ),
                (
                    "`match` on `Self::` variants",
                    "match &*self { Self::A { r } => record(r), Self::B(n) => record(n) }",
                ),
                (
                    "`Self::B(3)` in matches!",
                    "record(&matches!(*self, Self::B(3)));",
                ),
            ],
        ),
        (
            "generic tuple struct hook",
            r#"#[moorage(PinnedDrop)]
            #[derive(Debug)]
            pub struct U<T: Debug>(#[pin] T, i32);
            #[pinned_drop]
            impl<T: Debug> PinnedDrop for U<T> {
                fn drop(self: Pin<&mut Self>) { {BODY} }
            }
            pub fn run() -> String { finish(U(1, 2)); take_log() }"#,
            &[
                (
                    "`Self(..)` in matches!",
                    "record(&matches!(*self, Self(..)));",
                ),
                (
                    "`Self(_, 2)` in matches!",
                    "record(&matches!(*self, Self(_, 2)));",
                ),
                (
                    "`let Self(a, b)`",
                    "let Self(a, b) = &*self; record(&(a, b));",
                ),
            ],
        ),
    ];
    for (subject, items, bodies) in subjects {
        for (name, body) in bodies {
            let items = fill(items, &[("BODY", body)]);
            let template = suite.shared(&format!("{subject} with {name}"), "", &items);
            suite.case(template, "", true);
        }
    }

    // The hook's header: its self type (`$crate`, a `$t:ty`), where
    // clauses naming `Self`; and the runtime crate reached through a facade
    // that re-exports it whole.
    let plain_attributes = ("#[moorage(PinnedDrop)]", "#[pinned_drop]");
    let plain_header = "impl<T: Debug> PinnedDrop for G<'_, T>";
    let header = |(declare, attribute): (&str, &str), header, matcher, fragments| Header {
        declare: declare.to_string(),
        attribute: attribute.to_string(),
        header,
        matcher,
        fragments,
    };
    let mut headers = vec![
        header(plain_attributes, plain_header, "", &[""]),
        header(
            plain_attributes,
            "impl<'a, T: Debug> PinnedDrop for G<'a, T>",
            "",
            &[""],
        ),
        header(
            plain_attributes,
            "impl<T: Debug> PinnedDrop for G<'_, T> where Self: Same",
            "",
            &[""],
        ),
        header(
            plain_attributes,
            "impl<T> PinnedDrop for G<'_, T> where T: Debug",
            "",
            &[""],
        ),
        header(
            plain_attributes,
            "impl<T: Debug> PinnedDrop for self::G<'_, T>",
            "",
            &[""],
        ),
        header(
            plain_attributes,
            "impl<T: Debug> PinnedDrop for $crate::$m::G<'_, T>",
            "",
            &[""],
        ),
        header(
            plain_attributes,
            "impl<T: Debug> PinnedDrop for $t",
            "$t:ty",
            &["G<'_, T>", "self::G<'_, T>", "crate::{m}::G<'_, T>"],
        ),
        header(
            (
                "#[$crate::facade::m::moorage(PinnedDrop, crate = $crate::facade::m)]",
                "#[$crate::facade::m::pinned_drop(crate = $crate::facade::m)]",
            ),
            plain_header,
            "",
            &[""],
        ),
    ];
    for path in [
        "crate::facade::m",
        "\"crate::facade::m\"",
        "$crate::facade::m",
    ] {
        headers.push(Header {
            declare: format!("#[moorage(PinnedDrop, crate = {path})]"),
            attribute: format!("#[pinned_drop(crate = {path})]"),
            ..header(plain_attributes, plain_header, "", &[""])
        });
    }
    for Header {
        declare,
        attribute,
        header,
        matcher,
        fragments,
    } in headers
    {
        let pairs = [
            ("DECLARE", declare.as_str()),
            ("ATTRIBUTE", attribute.as_str()),
            ("HEADER", header),
        ];
        let items = fill(
            r#"{DECLARE}
            pub struct G<'a, T: Debug> { #[pin] r: &'a T, n: i32 }
            impl<'a, T: Debug> G<'a, T> { const K: i32 = 3; }
            {ATTRIBUTE}
            {HEADER} {
                fn drop(self: Pin<&mut Self>) {
                    record(&(Self::K * 2));
                    let r: &Self = &*self;
                    record(&(r.n, r.r));
                }
            }
            pub fn run() -> String { finish(G { r: &7_u8, n: 1 }); take_log() }"#,
            &pairs,
        );
        let name = if declare == plain_attributes.0 {
            format!("hook header `{header}`")
        } else {
            format!("hook header `{declare} {attribute}`")
        };
        let template = suite.shared(&name, matcher, &items);
        for fragment in fragments {
            suite.case(template, fragment, true);
        }
    }
    let facade_projection = suite.template(Template {
        name: "projection through `#[$crate::facade::m::moorage(crate = $crate::facade::m)]`".to_string(),
        matcher: String::new(),
        items: "#[$crate::facade::m::moorage(crate = $crate::facade::m, project = P, project_replace = PO)]\nstruct S<T> { #[pin] a: T, b: $crate::Id<T> }".to_string(),
        with: r#"pub fn run() -> String {
                let mut s = Box::pin(S { a: 1_u8, b: 2 });
                let P { a, b } = s.as_mut().project();
                let a: Pin<&mut u8> = a;
                let first = format!("{} {}", a, b);
                let PO { b, .. } = s.as_mut().project_replace(S { a: 3, b: 4 });
                format!("{} / {}", first, b)
            }"#.to_string(),
        plain: r#"pub fn run() -> String {
                let mut s = S { a: 1_u8, b: 2 };
                let S { a, b } = &mut s;
                let first = format!("{} {}", a, b);
                let S { b, .. } = ::std::mem::replace(&mut s, S { a: 3, b: 4 });
                format!("{} / {}", first, b)
            }"#.to_string(),
    });
    suite.case(facade_projection, "", true);
    suite
}

// ---------------------------------------------------------------------------
// The programs.

#[derive(Clone, Copy, PartialEq, Eq)]
enum Mode {
    With,
    Plain,
}

impl Mode {
    const fn name(self) -> &'static str {
        match self {
            Self::With => "with",
            Self::Plain => "plain",
        }
    }
}

const PRELUDE: &str = r#"
use std::cell::RefCell;
use std::fmt::Debug;
use std::marker::{PhantomData, PhantomPinned};
use std::pin::Pin;

use moorage::{moorage, pinned_drop};

thread_local! {
    static LOG: RefCell<Vec<String>> = RefCell::new(Vec::new());
}

/// What a hook saw; read after the value dropped.
fn record<T: Debug + ?Sized>(value: &T) {
    LOG.with(|log| log.borrow_mut().push(format!("{:?}", value)));
}

fn take_log() -> String {
    LOG.with(|log| ::std::mem::replace(&mut *log.borrow_mut(), Vec::new()).join(", "))
}

pub const K: usize = 2;
#[derive(Debug)]
pub struct Arr<const N: i32>;
pub type Id<T> = T;
pub trait Tr { type A; }
impl Tr for u8 { type A = u16; }
/// Holds for every type: a predicate that names `Self` or a projection.
pub trait Same { type Me: ?Sized; }
impl<T: ?Sized> Same for T { type Me = T; }
/// A trait object type that can name `Self`: `dyn Shows<Self> + Sync`.
pub trait Shows<T: ?Sized>: Debug {}
impl<T: ?Sized, U: Debug> Shows<T> for U {}
pub mod facade { pub use ::moorage as m; }

/// Whether `T` is `Unpin`, asked where `T` is known:
/// `(&Probe::<T>(PhantomData)).unpin()`.
pub struct Probe<T: ?Sized>(pub PhantomData<T>);
pub trait IsUnpin { fn unpin(&self) -> bool { true } }
impl<T: ?Sized + Unpin> IsUnpin for Probe<T> {}
pub trait NotUnpin { fn unpin(&self) -> bool { false } }
impl<T: ?Sized> NotUnpin for &Probe<T> {}

/// Which of the tokens `self` and `Self` it is given.
macro_rules! which {
    (self) => { "the token self" };
    (Self) => { "the token Self" };
    ($($other:tt)*) => { stringify!($($other)*) };
}

/// How many token trees it is given: `&&` is one, `& &` two.
macro_rules! count {
    () => { 0 };
    ($head:tt $($rest:tt)*) => { 1 + count!($($rest)*) };
}
"#;

/// The plain twin's hook is a method of its own trait, which the program
/// calls where the value drops.
const PLAIN_PRELUDE: &str = r#"
trait PinnedDrop { fn drop(self: Pin<&mut Self>); }
fn finish<T: PinnedDrop>(mut value: T) {
    PinnedDrop::drop(unsafe { Pin::new_unchecked(&mut value) });
}
"#;

const WITH_PRELUDE: &str = r"
fn finish<T>(value: T) { drop(value) }
";

const MAIN: &str = r#"
fn main() {
    ::std::panic::set_hook(Box::new(|_| {}));
    let from: usize = ::std::env::args().nth(1).map_or(0, |from| from.parse().unwrap());
    for &(name, run) in &CASES[from..] {
        take_log();
        let seen = match ::std::panic::catch_unwind(run) {
            Ok(seen) => format!("{:?}", seen),
            Err(_) => String::from("panicked"),
        };
        println!("{}\t{}", name, seen);
    }
}
"#;

/// The source of one program and the line of each case's module in it.
fn program(
    suite: &Suite,
    mode: Mode,
    edition: &str,
    cases: &[usize],
) -> (String, Vec<(usize, usize)>) {
    let mut text = String::from("#![allow(warnings)]\n");
    if edition == "2015" {
        // What the edition needs to name them at all.
        text.push_str("extern crate core;\npub extern crate moorage;\n");
    }
    text.push_str(PRELUDE);
    text.push_str(match mode {
        Mode::With => WITH_PRELUDE,
        Mode::Plain => PLAIN_PRELUDE,
    });
    let mut templates: Vec<usize> = cases.iter().map(|&c| suite.cases[c].template).collect();
    templates.sort_unstable();
    templates.dedup();
    for t in templates {
        let template = &suite.templates[t];
        let (items, part) = match mode {
            Mode::With => (template.items.clone(), &template.with),
            Mode::Plain => (strip_macro_attributes(&template.items), &template.plain),
        };
        let _ = writeln!(
            text,
            "macro_rules! t{t} {{\n($m:ident; {}) => {{\n{items}\n{part}\n}};\n}}",
            template.matcher
        );
    }
    let mut lines = Vec::new();
    let mut line = text.lines().count();
    for &c in cases {
        let case = &suite.cases[c];
        let module = format!("c{c}");
        line += 1;
        lines.push((line, c));
        let args = case.args.replace("{m}", &module);
        let _ = writeln!(
            text,
            "mod {module} {{ use super::*; t{}!({module}; {args}); }}",
            case.template
        );
    }
    text.push_str("static CASES: &[(&str, fn() -> String)] = &[\n");
    for &c in cases {
        let _ = writeln!(text, "    (\"c{c}\", c{c}::run),");
    }
    text.push_str("];\n");
    text.push_str(MAIN);
    (text, lines)
}

/// Removes `#[moorage ..]`, `#[pinned_drop ..]` and `#[pin]`, also when
/// named by a path: what is left is the plain twin.
fn strip_macro_attributes(text: &str) -> String {
    let mut out = String::new();
    let mut rest = text;
    while let Some(start) = rest.find("#[") {
        out.push_str(&rest[..start]);
        let inner = &rest[start + 2..];
        let mut depth = 0;
        let end = inner
            .char_indices()
            .find_map(|(i, c)| match c {
                '[' => {
                    depth += 1;
                    None
                }
                ']' if depth == 0 => Some(i),
                ']' => {
                    depth -= 1;
                    None
                }
                _ => None,
            })
            .expect("attribute closes");
        let path = inner[..end].split('(').next().unwrap_or_default();
        let last = path.rsplit("::").next().unwrap_or_default().trim();
        if !matches!(last, "moorage" | "pinned_drop" | "pin") {
            out.push_str(&rest[start..start + 2 + end + 1]);
        }
        rest = &inner[end + 1..];
    }
    out.push_str(rest);
    out
}

/// What one build found: each case's line of output, or why it has none.
#[derive(Default)]
struct Outcome {
    seen: BTreeMap<usize, String>,
    failed: BTreeMap<usize, String>,
    /// Errors of a program outside all its cases.
    broken: Vec<String>,
}

struct Target<'a> {
    setup: &'a Setup,
    suite: &'a Suite,
    mode: Mode,
    edition: &'a str,
}

/// How a compilation went wrong.
enum Failure {
    /// Errors, each traced to the cases it came from.
    Cases(BTreeMap<usize, String>),
    /// Errors outside every case: the program itself is wrong.
    Program(String),
    /// The compiler stopped without saying where, as when it crashes.
    Crash(String),
}

impl Target<'_> {
    /// Builds and runs the cases; those that do not compile are left out
    /// and built again without them. When the compiler stops without
    /// saying where (it crashed), the cases are split in halves until the
    /// one that stops it is alone.
    fn build(&self, mut cases: Vec<usize>, tag: &str) -> Outcome {
        let mut outcome = Outcome::default();
        let mut round = 0;
        while !cases.is_empty() {
            round += 1;
            match self.compile(&cases, tag, round) {
                Ok(exe) => {
                    self.run(&exe, &cases, &mut outcome);
                    break;
                }
                Err(Failure::Cases(errors)) => {
                    cases.retain(|c| !errors.contains_key(c));
                    outcome.failed.extend(errors);
                }
                Err(Failure::Program(message)) => {
                    outcome.broken.push(message);
                    break;
                }
                Err(Failure::Crash(message)) if cases.len() == 1 => {
                    outcome.failed.insert(cases[0], message);
                    break;
                }
                Err(Failure::Crash(_)) => {
                    let (first, second) = cases.split_at(cases.len() / 2);
                    for (half, suffix) in [(first, "a"), (second, "b")] {
                        let found = self.build(half.to_vec(), &format!("{tag}{suffix}"));
                        outcome.seen.extend(found.seen);
                        outcome.failed.extend(found.failed);
                        outcome.broken.extend(found.broken);
                    }
                    break;
                }
            }
        }
        outcome
    }

    /// Compiles the cases as `tag/round{round}.rs`: each round's source
    /// stays, for the messages that point into it.
    fn compile(&self, cases: &[usize], tag: &str, round: usize) -> Result<PathBuf, Failure> {
        let dir = self.setup.out_dir.join(tag);
        fs::create_dir_all(&dir).expect("program directory");
        let (source, lines) = program(self.suite, self.mode, self.edition, cases);
        let main = dir.join(format!("round{round}.rs"));
        fs::write(&main, source).expect("write program");
        let exe = dir.join("program");
        let output = Command::new(&self.setup.rustc)
            .arg(format!("--edition={}", self.edition))
            .args([
                "--crate-type=bin",
                "--crate-name=differential",
                "--error-format=json",
            ])
            .args(["-C", "debuginfo=0"])
            .arg("-o")
            .arg(&exe)
            .arg("--extern")
            .arg(format!("moorage={}", self.setup.rlib.display()))
            .arg("-L")
            .arg(format!("dependency={}", self.setup.deps.display()))
            .arg(&main)
            .output()
            .expect("run rustc");
        if output.status.success() {
            return Ok(exe);
        }
        let stderr = String::from_utf8_lossy(&output.stderr);
        let main_name = main.display().to_string();
        let mut errors: BTreeMap<usize, String> = BTreeMap::new();
        let mut other = String::new();
        let mut reported = false;
        for line in stderr.lines() {
            let Some(diagnostic) = Json::parse(line) else {
                other.push_str(line);
                other.push('\n');
                continue;
            };
            if diagnostic.get("level").and_then(Json::as_str) != Some("error") {
                continue;
            }
            reported = true;
            let rendered = diagnostic
                .get("rendered")
                .and_then(Json::as_str)
                .unwrap_or_default()
                .replace(&self.setup.out_dir.display().to_string(), "$OUT");
            let mut at = Vec::new();
            span_lines(&diagnostic, &main_name, &mut at);
            // A case's module is one line: the line of its invocation,
            // which every expansion of its template traces back to.
            let mut hit: Vec<usize> = at
                .iter()
                .filter_map(|line| lines.iter().find(|(l, _)| l == line).map(|&(_, c)| c))
                .collect();
            hit.sort_unstable();
            hit.dedup();
            if hit.is_empty() {
                if !rendered.starts_with("error: aborting due to") {
                    other.push_str(&rendered);
                }
                continue;
            }
            for case in hit {
                errors.entry(case).or_default().push_str(&rendered);
            }
        }
        let crashed = !reported
            || output.status.code().is_none()
            || stderr.contains("internal compiler error");
        let other = format!("rustc stopped ({}):\n{other}", output.status);
        if !errors.is_empty() {
            Err(Failure::Cases(errors))
        } else if crashed {
            Err(Failure::Crash(other))
        } else {
            Err(Failure::Program(other))
        }
    }

    /// Runs the program; a case that stops it is noted, and the program is
    /// run again from the next one.
    fn run(&self, exe: &Path, cases: &[usize], outcome: &mut Outcome) {
        let mut from = 0;
        while from < cases.len() {
            let output = Command::new(exe)
                .arg(from.to_string())
                .output()
                .expect("run program");
            let stdout = String::from_utf8_lossy(&output.stdout);
            let mut next = from;
            for line in stdout.lines() {
                let (name, seen) = line.split_once('\t').expect("a case's line");
                let case: usize = name[1..].parse().expect("a case's name");
                assert_eq!(case, cases[next], "the cases print in order");
                outcome.seen.insert(case, seen.to_string());
                next += 1;
            }
            if next < cases.len() {
                let stderr = String::from_utf8_lossy(&output.stderr);
                let message = format!(
                    "the program stopped in this case ({}):\n{stderr}",
                    output.status
                );
                outcome.failed.insert(cases[next], message);
                next += 1;
            }
            from = next;
        }
    }
}

/// The lines of `file` that a diagnostic's spans, their macro expansions
/// and its children point at.
fn span_lines(diagnostic: &Json, file: &str, lines: &mut Vec<usize>) {
    fn walk(span: &Json, file: &str, lines: &mut Vec<usize>) {
        if span.get("file_name").and_then(Json::as_str) == Some(file) {
            if let Some(Json::Number(line)) = span.get("line_start") {
                lines.push(*line as usize);
            }
        }
        if let Some(expansion) = span.get("expansion") {
            if let Some(call) = expansion.get("span") {
                walk(call, file, lines);
            }
        }
    }
    for s in diagnostic.get("spans").map_or(&[][..], Json::items) {
        walk(s, file, lines);
    }
    for child in diagnostic.get("children").map_or(&[][..], Json::items) {
        span_lines(child, file, lines);
    }
}

fn indent(text: &str) -> String {
    const MAX_LINES: usize = 40;
    let lines: Vec<&str> = text.trim_end().lines().collect();
    let mut out: Vec<String> = lines
        .iter()
        .take(MAX_LINES)
        .map(|l| format!("    {l}"))
        .collect();
    if lines.len() > MAX_LINES {
        out.push(format!("    ({} more lines)", lines.len() - MAX_LINES));
    }
    out.join("\n")
}

// ---------------------------------------------------------------------------
// The compiler's JSON diagnostics: just enough of JSON to read them.

enum Json {
    Null,
    Bool,
    Number(f64),
    String(String),
    Array(Vec<Json>),
    Object(Vec<(String, Json)>),
}

impl Json {
    fn parse(text: &str) -> Option<Self> {
        let mut reader = Reader {
            bytes: text.as_bytes(),
            at: 0,
        };
        let value = reader.value()?;
        reader.space();
        (reader.at == reader.bytes.len()).then_some(value)
    }

    fn get(&self, key: &str) -> Option<&Self> {
        match self {
            Self::Object(pairs) => pairs.iter().find(|(k, _)| k == key).map(|(_, v)| v),
            _ => None,
        }
    }

    fn as_str(&self) -> Option<&str> {
        match self {
            Self::String(s) => Some(s),
            _ => None,
        }
    }

    fn items(&self) -> &[Self] {
        match self {
            Self::Array(items) => items,
            _ => &[],
        }
    }
}

struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl Reader<'_> {
    fn space(&mut self) {
        while self
            .bytes
            .get(self.at)
            .map_or(false, u8::is_ascii_whitespace)
        {
            self.at += 1;
        }
    }

    fn eat(&mut self, byte: u8) -> bool {
        self.space();
        let found = self.bytes.get(self.at) == Some(&byte);
        self.at += usize::from(found);
        found
    }

    fn literal(&mut self, word: &str, value: Json) -> Option<Json> {
        self.bytes[self.at..].starts_with(word.as_bytes()).then(|| {
            self.at += word.len();
            value
        })
    }

    fn value(&mut self) -> Option<Json> {
        self.space();
        match *self.bytes.get(self.at)? {
            b'{' => {
                self.at += 1;
                let mut pairs = Vec::new();
                if !self.eat(b'}') {
                    loop {
                        self.space();
                        let key = self.string()?;
                        if !self.eat(b':') {
                            return None;
                        }
                        pairs.push((key, self.value()?));
                        if self.eat(b'}') {
                            break;
                        }
                        if !self.eat(b',') {
                            return None;
                        }
                    }
                }
                Some(Json::Object(pairs))
            }
            b'[' => {
                self.at += 1;
                let mut items = Vec::new();
                if !self.eat(b']') {
                    loop {
                        items.push(self.value()?);
                        if self.eat(b']') {
                            break;
                        }
                        if !self.eat(b',') {
                            return None;
                        }
                    }
                }
                Some(Json::Array(items))
            }
            b'"' => self.string().map(Json::String),
            b't' => self.literal("true", Json::Bool),
            b'f' => self.literal("false", Json::Bool),
            b'n' => self.literal("null", Json::Null),
            _ => {
                let start = self.at;
                while self
                    .bytes
                    .get(self.at)
                    .map_or(false, |b| b.is_ascii_digit() || b"-+.eE".contains(b))
                {
                    self.at += 1;
                }
                let number = std::str::from_utf8(&self.bytes[start..self.at]).ok()?;
                number.parse().ok().map(Json::Number)
            }
        }
    }

    fn string(&mut self) -> Option<String> {
        if self.bytes.get(self.at) != Some(&b'"') {
            return None;
        }
        self.at += 1;
        let mut out = Vec::new();
        loop {
            let byte = *self.bytes.get(self.at)?;
            self.at += 1;
            match byte {
                b'"' => return String::from_utf8(out).ok(),
                b'\\' => {
                    let escape = *self.bytes.get(self.at)?;
                    self.at += 1;
                    let c = match escape {
                        b'n' => '\n',
                        b't' => '\t',
                        b'r' => '\r',
                        b'b' => '\u{8}',
                        b'f' => '\u{c}',
                        b'u' => {
                            let code = self.hex4()?;
                            let code = if (0xD800..0xDC00).contains(&code)
                                && self.bytes[self.at..].starts_with(b"\\u")
                            {
                                self.at += 2;
                                let low = self.hex4()?;
                                0x10000
                                    + ((code - 0xD800) << 10)
                                    + (low.wrapping_sub(0xDC00) & 0x3FF)
                            } else {
                                code
                            };
                            char::from_u32(code).unwrap_or('\u{FFFD}')
                        }
                        other => char::from(other),
                    };
                    out.extend_from_slice(c.encode_utf8(&mut [0; 4]).as_bytes());
                }
                _ => out.push(byte),
            }
        }
    }

    fn hex4(&mut self) -> Option<u32> {
        let digits = std::str::from_utf8(self.bytes.get(self.at..self.at + 4)?).ok()?;
        self.at += 4;
        u32::from_str_radix(digits, 16).ok()
    }
}

// ---------------------------------------------------------------------------
// Where the compiler and the runtime crate are.

struct Setup {
    rustc: PathBuf,
    rlib: PathBuf,
    deps: PathBuf,
    out_dir: PathBuf,
}

/// Builds `moorage` through cargo and asks it where the artifacts are.
fn setup() -> Setup {
    let workspace = Path::new(env!("CARGO_MANIFEST_DIR"))
        .parent()
        .expect("workspace");
    let cargo = env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
    let output = Command::new(&cargo)
        .args(["build", "--quiet", "-p", "moorage", "--message-format=json"])
        .current_dir(workspace)
        .output()
        .expect("run cargo");
    assert!(
        output.status.success(),
        "cargo build -p moorage failed:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    let messages = String::from_utf8_lossy(&output.stdout);
    let files: Vec<PathBuf> = messages
        .lines()
        .filter(|line| {
            line.contains("\"reason\":\"compiler-artifact\"")
                && line.contains("\"name\":\"moorage\"")
        })
        .filter_map(Json::parse)
        .flat_map(|message| {
            message
                .get("filenames")
                .map_or(&[][..], Json::items)
                .iter()
                .filter_map(Json::as_str)
                .map(PathBuf::from)
                .collect::<Vec<_>>()
        })
        .collect();
    let find = |extension: &str| {
        files
            .iter()
            .find(|file| file.extension().map_or(false, |e| e == extension))
            .unwrap_or_else(|| panic!("cargo reported no .{extension} for moorage"))
            .clone()
    };
    // The `.rmeta` stays in `deps`, beside the crates it depends on; the
    // `.rlib` may be a copy one level up.
    let deps = find("rmeta")
        .parent()
        .expect("deps directory")
        .to_path_buf();
    let out_dir = PathBuf::from(env!("CARGO_TARGET_TMPDIR")).join("differential");
    fs::create_dir_all(&out_dir).expect("output directory");
    Setup {
        rustc: env::var_os("RUSTC").map_or_else(|| PathBuf::from("rustc"), PathBuf::from),
        rlib: find("rlib"),
        deps,
        out_dir,
    }
}
