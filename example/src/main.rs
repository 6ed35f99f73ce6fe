//! A small program on moorage: a few futures and streams run by a one-task
//! executor that sleeps until a timer wakes it, a value that points into
//! itself, and an intrusive list.

#![deny(unsafe_op_in_unsafe_fn)]
#![warn(missing_docs)]

mod executor;
mod intrusive;
mod join;
mod self_ref;
mod stream;
mod timer;

use std::time::{Duration, Instant};

use executor::block_on;
use join::{join, Counted};
use self_ref::{ParseError, Setting};
use stream::{ticks, StreamExt};
use timer::sleep;

/// Two timers joined on one task: the executor sleeps until each fires.
fn join_timers() {
    println!("join: two timers, 20 ms and 40 ms, on one task");
    let start = Instant::now();
    // Async blocks are not `Unpin`: `Join` and `Counted` poll them through
    // pinned projections.
    let first = async {
        sleep(Duration::from_millis(20)).await;
        "first"
    };
    let second = async {
        sleep(Duration::from_millis(40)).await;
        "second"
    };
    let ((first, second), polls) = block_on(Counted::new(join(first, second), |polls, join| {
        println!("  poll {polls}: pending, {}", join.progress());
    }));
    println!(
        "  joined {first:?} and {second:?} after {polls} polls and {} ms",
        start.elapsed().as_millis()
    );
    assert_eq!((first, second), ("first", "second"));
    assert!(start.elapsed() >= Duration::from_millis(40));
}

/// A stream of ticks, each turned into a square by a future of its own.
fn stream_of_squares() {
    // `Then` is sequential: the next tick's 10 ms start once the last
    // square's 5 ms are over.
    println!("stream: four ticks, each squared by a future of its own");
    let start = Instant::now();
    let squares = ticks(4, Duration::from_millis(10)).then(move |tick| async move {
        sleep(Duration::from_millis(5)).await;
        println!(
            "  tick {tick} squared at {} ms",
            start.elapsed().as_millis()
        );
        tick * tick
    });
    let (squares, polls) = block_on(Counted::new(squares.collect(), |_, _| {}));
    println!("  collected {squares:?} in {polls} polls");
    assert_eq!(squares, [1, 4, 9, 16]);
}

/// A pinned value whose fields point into its own buffer.
fn self_referential() {
    println!("self-referential: a setting parsed in place");
    let mut setting = Box::pin(Setting::new());
    for line in ["  colour = teal ", "size=3", "no separator here"] {
        match setting.as_mut().parse(line) {
            Ok(()) => {
                let (key, value) = setting.as_ref().get().expect("just parsed");
                let offset = setting.as_ref().value_offset().expect("just parsed");
                println!("  {line:?}: key {key:?}, value {value:?} at byte {offset} of its buffer");
            }
            Err(error) => println!("  {line:?}: {error}"),
        }
    }
    assert_eq!(setting.as_ref().get(), None);
    assert_eq!(
        setting.as_mut().parse(&"x=".repeat(20)),
        Err(ParseError::TooLong)
    );
    setting.as_mut().parse("size = 3").expect("fits");
    assert_eq!(setting.as_ref().get(), Some(("size", "3")));
}

/// Pinned list entries that unlink themselves as they drop.
fn intrusive_list() {
    println!("intrusive list: entries linked in place");
    let list = intrusive::List::default();
    let mut a = Box::pin(intrusive::Entry::new(&list, "a"));
    a.as_mut().link();
    {
        let mut b = Box::pin(intrusive::Entry::new(&list, "b"));
        b.as_mut().link();
        let mut c = Box::pin(intrusive::Entry::new(&list, "c"));
        c.as_mut().link();
        println!("  linked: {:?}", list.labels());
        assert_eq!(list.labels(), ["c", "b", "a"]);
    }
    println!("  after b and c dropped: {:?}", list.labels());
    assert_eq!(list.labels(), ["a"]);
}

fn main() {
    join_timers();
    stream_of_squares();
    self_referential();
    intrusive_list();
}
