//! Nothing: this package holds the build script's tests (`build_script.rs`)
//! and the two-versions check (`run`).
