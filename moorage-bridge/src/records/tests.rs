use super::*;

/// A request of three trees and six span ids: `a (b)` as the bridge writes
/// it has trees a, (b), b and spans 0 (call site), 1 (a), 2..4 (the group),
/// 5 (b).
const INPUTS: Inputs = Inputs { trees: 3, spans: 6 };

/// The top bit of a span id: the span resolved at the mixed site. The
/// tests spell the format's numbers out rather than take the reader's.
const MIXED_SITE: u32 = 1 << 31;

/// An answer as `core/token/wire.h` lays it out: the version, the text
/// table (`runs` runs in `table`), then the records.
fn answer(version: u8, runs: u32, table: &[u8], records: &[Vec<u8>]) -> Vec<u8> {
    let mut out = vec![version];
    out.extend_from_slice(&runs.to_le_bytes());
    out.extend_from_slice(&text(table));
    out.extend(records.iter().flatten());
    out
}

/// A version 2 answer without text.
fn plain(records: &[Vec<u8>]) -> Vec<u8> {
    answer(2, 0, b"", records)
}

fn text(bytes: &[u8]) -> Vec<u8> {
    let mut out = u32::try_from(bytes.len()).unwrap().to_le_bytes().to_vec();
    out.extend_from_slice(bytes);
    out
}

fn with_u32(mut record: Vec<u8>, value: u32) -> Vec<u8> {
    record.extend_from_slice(&value.to_le_bytes());
    record
}

fn end() -> Vec<u8> {
    vec![0]
}
fn group(delimiter: u8, span: u32) -> Vec<u8> {
    with_u32(vec![1, delimiter], span)
}
fn ident(span: u32, name: &[u8]) -> Vec<u8> {
    let mut record = with_u32(vec![2], span);
    record.extend(text(name));
    record
}
fn punct(joint: bool, ch: u8, span: u32) -> Vec<u8> {
    with_u32(vec![if joint { 4 } else { 3 }, ch], span)
}
fn literal(span: u32, source: &[u8]) -> Vec<u8> {
    let mut record = with_u32(vec![5], span);
    record.extend(text(source));
    record
}
fn reuse(first: u32, count: u32) -> Vec<u8> {
    with_u32(with_u32(vec![6], first), count)
}
fn text_record() -> Vec<u8> {
    vec![7]
}

fn at(index: u32) -> SpanRef {
    SpanRef {
        index,
        mixed_site: false,
    }
}

fn read(bytes: &[u8]) -> Result<Vec<Record<'_>>, Malformed> {
    let mut records = Records::new(bytes, INPUTS)?;
    let mut out = Vec::new();
    while let Some(record) = records.next_record()? {
        out.push(record);
    }
    Ok(out)
}

#[test]
fn reads_sound_answers() {
    let a = Record::Ident {
        text: IdentText::Plain("a"),
        span: at(1),
    };
    let cases: Vec<(&str, Vec<u8>, Vec<Record>)> = vec![
        ("an empty stream", plain(&[end()]), vec![]),
        (
            "every leaf",
            plain(&[
                ident(1, b"a"),
                punct(true, b'\'', 0),
                punct(false, b'=', 5),
                literal(0, b"-1.5"),
                end(),
            ]),
            vec![
                a,
                Record::Punct {
                    ch: '\'',
                    joint: true,
                    span: at(0),
                },
                Record::Punct {
                    ch: '=',
                    joint: false,
                    span: at(5),
                },
                Record::Literal {
                    text: "-1.5",
                    span: at(0),
                },
            ],
        ),
        (
            "a span at the mixed site",
            plain(&[ident(MIXED_SITE | 5, b"a"), end()]),
            vec![Record::Ident {
                text: IdentText::Plain("a"),
                span: SpanRef {
                    index: 5,
                    mixed_site: true,
                },
            }],
        ),
        (
            "nested groups of every delimiter",
            plain(&[
                group(0, 2),
                group(1, 0),
                group(2, 0),
                group(3, 0),
                end(),
                end(),
                end(),
                ident(1, b"a"),
                end(),
                end(),
            ]),
            [
                Delimiter::Parenthesis,
                Delimiter::Brace,
                Delimiter::Bracket,
                Delimiter::None,
            ]
            .iter()
            .enumerate()
            .map(|(depth, &delimiter)| Record::Group {
                delimiter,
                span: at(if depth == 0 { 2 } else { 0 }),
            })
            .chain([Record::End, Record::End, Record::End, a, Record::End])
            .collect(),
        ),
        (
            "every input tree, and an empty range after the last",
            plain(&[reuse(0, 3), reuse(3, 0), end()]),
            vec![
                Record::Reuse { first: 0, count: 3 },
                Record::Reuse { first: 3, count: 0 },
            ],
        ),
        (
            "runs in and around a group",
            answer(
                2,
                3,
                b"[a][b ::][]",
                &[
                    text_record(),
                    group(1, 0),
                    text_record(),
                    end(),
                    text_record(),
                    end(),
                ],
            ),
            vec![
                Record::Text,
                Record::Group {
                    delimiter: Delimiter::Brace,
                    span: at(0),
                },
                Record::Text,
                Record::End,
                Record::Text,
            ],
        ),
    ];
    for (what, bytes, expected) in cases {
        assert_eq!(read(&bytes), Ok(expected), "{what}");
    }
}

#[test]
fn refuses_malformed_answers() {
    use Malformed::*;
    let cases: Vec<(&str, Vec<u8>, Malformed)> = vec![
        ("version 1", answer(1, 0, b"", &[end()]), UnknownVersion),
        ("version 3", answer(3, 0, b"", &[end()]), UnknownVersion),
        ("no bytes", vec![], Truncated),
        ("no END", plain(&[]), Truncated),
        ("an unclosed group", plain(&[group(0, 0), end()]), Truncated),
        (
            "a table longer than the answer",
            vec![2, 1, 0, 0, 0, 9, 0, 0, 0, b'['],
            Truncated,
        ),
        (
            "a table that is not UTF-8",
            answer(2, 1, b"[\xff]", &[text_record(), end()]),
            NotUtf8,
        ),
        (
            "an identifier that is not UTF-8",
            plain(&[ident(0, b"a\xc3"), end()]),
            NotUtf8,
        ),
        (
            "a literal that is not UTF-8",
            plain(&[literal(0, b"\"\xe9\""), end()]),
            NotUtf8,
        ),
        (
            "text in a table of no runs",
            answer(2, 0, b"[a]", &[end()]),
            TextWithoutRuns,
        ),
        ("record 8", plain(&[vec![8], end()]), UnknownRecord),
        (
            "delimiter 4",
            plain(&[group(4, 0), end(), end()]),
            BadDelimiter,
        ),
        (
            "a letter as punctuation",
            plain(&[punct(false, b'a', 0), end()]),
            NotPunctuation,
        ),
        (
            "a NUL as punctuation",
            plain(&[punct(true, 0, 0), end()]),
            NotPunctuation,
        ),
        (
            "a span beyond the request",
            plain(&[ident(6, b"a"), end()]),
            NoSuchSpan,
        ),
        (
            "a mixed-site span beyond it",
            plain(&[ident(MIXED_SITE | 6, b"a"), end()]),
            NoSuchSpan,
        ),
        (
            "a group's span beyond it",
            plain(&[group(0, 6), end(), end()]),
            NoSuchSpan,
        ),
        (
            "a punctuation's span beyond it",
            plain(&[punct(false, b'=', 99), end()]),
            NoSuchSpan,
        ),
        (
            "a literal's span beyond it",
            plain(&[literal(7, b"1"), end()]),
            NoSuchSpan,
        ),
        (
            "a tree beyond the request",
            plain(&[reuse(3, 1), end()]),
            NoSuchTrees,
        ),
        (
            "a range past the request",
            plain(&[reuse(2, 2), end()]),
            NoSuchTrees,
        ),
        (
            "a range whose end overflows",
            plain(&[reuse(u32::MAX, 2), end()]),
            NoSuchTrees,
        ),
        (
            "a bad identifier",
            plain(&[ident(0, b"1a"), end()]),
            BadIdentifier,
        ),
        (
            "TEXT with no runs",
            plain(&[text_record(), end()]),
            TextBeyondRuns,
        ),
        (
            "TEXT beyond the runs",
            answer(2, 1, b"[a]", &[text_record(), text_record(), end()]),
            TextBeyondRuns,
        ),
        (
            "a run no TEXT takes",
            answer(2, 2, b"[a][b]", &[text_record(), end()]),
            RunsWithoutText,
        ),
        (
            "a byte after the END",
            plain(&[end(), end()]),
            TrailingBytes,
        ),
    ];
    let mut reached = [false; 13];
    for (what, bytes, expected) in cases {
        assert_eq!(read(&bytes), Err(expected), "{what}");
        reached[variant(expected)] = true;
    }
    assert_eq!(reached, [true; 13], "every kind of malformed answer");
}

/// An exhaustive match, so that a new kind of malformed answer needs a case
/// above.
fn variant(malformed: Malformed) -> usize {
    use Malformed::*;
    match malformed {
        UnknownVersion => 0,
        Truncated => 1,
        NotUtf8 => 2,
        TextWithoutRuns => 3,
        UnknownRecord => 4,
        BadDelimiter => 5,
        NotPunctuation => 6,
        NoSuchSpan => 7,
        NoSuchTrees => 8,
        BadIdentifier => 9,
        TextBeyondRuns => 10,
        RunsWithoutText => 11,
        TrailingBytes => 12,
    }
}

#[test]
fn a_sound_answer_cut_anywhere_is_truncated() {
    let whole = answer(
        2,
        1,
        b"[x]",
        &[
            text_record(),
            group(0, 2),
            ident(1, b"a"),
            reuse(1, 1),
            end(),
            literal(0, b"1"),
            end(),
        ],
    );
    assert!(read(&whole).is_ok());
    for len in 0..whole.len() {
        assert_eq!(
            read(&whole[..len]),
            Err(Malformed::Truncated),
            "cut after {len} bytes"
        );
    }
}

#[test]
fn stops_at_the_first_error() {
    let bytes = plain(&[ident(0, b"a"), vec![9], ident(0, b"b"), end()]);
    let mut records = Records::new(&bytes, INPUTS).unwrap();
    assert!(matches!(
        records.next_record(),
        Ok(Some(Record::Ident { .. }))
    ));
    assert_eq!(records.next_record(), Err(Malformed::UnknownRecord));
    assert_eq!(records.next_record(), Ok(None));
}

#[test]
fn reads_any_depth_without_recursion() {
    let depth = 200_000;
    let mut records = vec![group(0, 0); depth];
    records.extend(std::iter::repeat_with(end).take(depth + 1));
    let bytes = plain(&records);
    assert_eq!(read(&bytes).map(|records| records.len()), Ok(2 * depth));
}

#[test]
fn judges_identifiers_as_the_compiler_takes_them() {
    use IdentText::*;
    let cases = [
        ("a", Some(Plain("a"))),
        ("_", Some(Plain("_"))),
        ("self", Some(Plain("self"))),
        ("A_1", Some(Plain("A_1"))),
        ("r#type", Some(Raw("type"))),
        ("r#r", Some(Raw("r"))),
        ("ñ", Some(Unicode("ñ"))),
        ("r#ñ_1", Some(Unicode("r#ñ_1"))),
        ("", None),
        ("r#", None),
        ("1a", None),
        ("a b", None),
        (" a", None),
        ("a::b", None),
        ("'a", None),
        ("r#r#a", None),
        ("ñ b", None),
        ("1ñ", None),
        ("r#_", None),
        ("r#self", None),
        ("r#super", None),
        ("r#crate", None),
        ("r#Self", None),
    ];
    for (text, expected) in cases {
        assert_eq!(ident_text(text), expected, "{text:?}");
    }
}
