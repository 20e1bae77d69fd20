; Belvardine: the game program of our demo WPC machine (table 61), for the dot-matrix board with
; the flipper board and the older sound board. The build assembles it with tools/asm6809 into the
; 256 KiB ROM image of the table's package; only the fixed top 32 KiB ($8000-$FFFF) is used.
;
; The game: free play, one to four players (start adds a player during the first ball), three
; balls (the balls-per-game adjustment), a bonus at the end of each ball, a high-score table of a
; grand champion and four high scores with initials, kept in the battery-backed RAM with their
; checksums. Where the program keeps its game (scores, player, ball, players, balls per game, the
; high-score table and the status text) is where the table's ROM adapter reads a WPC machine's.
;
; Playfield switches (logical numbers, column x 10 + row):
;   13 start, 14 tilt, 31-33 trough (closed = a ball), 34 shooter lane, 35 and 36 slingshots,
;   41-43 stand-up targets, 44 kick-out hole, 45-47 top lanes, 54-56 pop bumpers,
;   61 left outlane, 62 left inlane, 63 right inlane.
; Solenoids: 1 trough eject, 3 kick-out, 4 and 5 slingshots, 9-11 pop bumpers; 29/30 right and
; 31/32 left flipper (power and hold) through the flipper board.
; Lamps (column x 10 + row): 11-13 targets, 14 kick-out lit, 15-17 top lanes, 21 outlane,
; 22 and 23 inlanes, 24 shooter lane, 25-28 bonus multiplier 2x-5x, 31-38 bonus 1-8,
; 41-44 player up, 45 game over, 46 tilt, 51-53 pop bumpers.
; Sound commands: see the "snd_" names below.

        SETDP $22               ; the work RAM below is reached through the direct page

; ---------------------------------------------------------------------------------------------
; The board
; ---------------------------------------------------------------------------------------------
PAGESHOW  EQU $3FBF             ; the display page shown (low four bits)
PAGEWIN   EQU $3FBE             ; the display page seen in the window at $3800
WINDOW    EQU $3800             ; 512 bytes: 32 rows of 16 bytes, bit 0 the leftmost dot
FLIPPERIO EQU $3FD4             ; read: flipper buttons (0 = pressed); write: flipper coils (0 = on)
SNDDATA   EQU $3FDC             ; sound board command
SOL25     EQU $3FE0             ; solenoids 25-28
SOL1      EQU $3FE1             ; solenoids 1-8
SOL17     EQU $3FE2             ; solenoids 17-24
SOL9      EQU $3FE3             ; solenoids 9-16
LAMPROW   EQU $3FE4
LAMPCOL   EQU $3FE5
GIPORT    EQU $3FE6             ; general illumination strings
SWROW     EQU $3FE9             ; the rows of the selected switch column
SWCOL     EQU $3FEA             ; selects a switch column (one bit)
WATCHDOG  EQU $3FFF

; The display's layout: the dot row of each line of the small font (its letters are 7 dots high
; in 8-dot cells). A page of text shows at most three lines, with three blank rows between them
; and a margin above and below; a page with a score in the tall figures (rows 9-22) has a line
; above it and one below, each a blank row from the figures and the display's edge.
LINE1     EQU 2                 ; three lines
LINE2     EQU 12
LINE3     EQU 22
TOPLINE   EQU 1                 ; above the tall figures
BOTLINE   EQU 24                ; below them
LASTROW   EQU 24                ; the lowest dot row a line may start on

; ---------------------------------------------------------------------------------------------
; The battery-backed RAM: where the table's ROM adapter finds the game
; ---------------------------------------------------------------------------------------------
STATUS    EQU $0383             ; 16 bytes: the machine's state as text
CURPLAYER EQU $040C             ; the player up, 1-4; 0 when no game runs
CURBALL   EQU $040D             ; the ball of the player up
SCORES    EQU $1730             ; player p's score at SCORES + 6(p-1): five packed BCD bytes
PLAYERS   EQU $188D             ; players in the game
BALLSPG   EQU $1B20             ; balls per game of the running game
HSTABLE   EQU $1C4D             ; high scores 1-4: three initials and five BCD bytes each ...
HSSUM     EQU $1C6D             ; ... and their checksum
CHAMP     EQU $1C6F             ; the grand champion: initials and score ...
CHAMPSUM  EQU $1C77             ; ... and its checksum
ADJUST    EQU $1C7F             ; adjustments: balls per game, then six spare bytes ...
ADJSUM    EQU $1C86             ; ... and their checksum
; A checksum is the complement of the 16-bit sum of the block's bytes, high byte first.

; ---------------------------------------------------------------------------------------------
; Work RAM (cleared at reset)
; ---------------------------------------------------------------------------------------------
M_ATTRACT EQU 0                 ; modes
M_SERVE   EQU 1                 ; a ball is being served from the trough
M_PLAY    EQU 2                 ; a ball is in play
M_BONUS   EQU 3                 ; the bonus counts at the end of a ball
M_INITIALS EQU 4                ; a player enters initials

        ORG $2200
tick      RMB 1                 ; IRQs (16 a frame)
frames    RMB 1                 ; frames, counted by the IRQ
seen      RMB 1                 ; the last frame the main loop served
swnow     RMB 8                 ; switch columns 1-8 as last scanned
swlast    RMB 8                 ; ... as scanned the time before
swedge    RMB 8                 ; switches that closed since the main loop last looked
flipnow   RMB 1                 ; flipper buttons held: bit 3 left, bit 1 right
fliplast  RMB 1
flipedge  RMB 1                 ; flipper buttons pressed since the main loop last looked
flipen    RMB 1                 ; the flippers work
soltime   RMB 16                ; IRQs left of each pulse of solenoids 1-16
lamps     RMB 8                 ; lamp columns 1-8
mode      RMB 1
tilted    RMB 1
tiltwarn  RMB 1
tcount    RMB 1                 ; balls in the trough
tbefore   RMB 1                 ; ... when the serve began
tafter    RMB 1                 ; ... once the ball left it
servetime RMB 1                 ; frames before the eject is tried again
kicktime  RMB 1                 ; frames before the kick-out ejects its ball
kicklit   RMB 1                 ; the kick-out scores its big value
targets   RMB 1                 ; targets hit: bits 0-2
lanes     RMB 1                 ; top lanes lit: bits 0-2
bonus     RMB 1                 ; bonus count 0-99
mult      RMB 1                 ; bonus multiplier 1-5
msgtime   RMB 1                 ; frames the message stays
msgptr    RMB 2
bumpflash RMB 3                 ; frames a pop bumper's lamp stays dark
dirty     RMB 1                 ; the display needs drawing
drawwait  RMB 1                 ; frames before the display may be drawn again
shown     RMB 1                 ; the display page shown (0 or 1)
screen    RMB 1                 ; attract screen
screentime RMB 1
other     RMB 1                 ; the other player whose score the play screen shows
othertime RMB 1
bonustime RMB 1
bonusdone RMB 1
initplayer RMB 1                ; the player entering initials
initpos   RMB 1                 ; the letter being chosen, 0-2
letters   RMB 3
inittime  RMB 2                 ; frames left before the entry ends by itself
rank      RMB 1
newscore  RMB 2                 ; the score being entered in the high-score table
textbuf   RMB 24
labelbuf  RMB 8
digits    RMB 10
revmid    EQU $2380             ; 256 bytes from $2300: the bit-reversed byte of v at revmid + v (v signed)

; ---------------------------------------------------------------------------------------------
; Reset
; ---------------------------------------------------------------------------------------------
        ORG $8000
reset   ORCC #$50               ; interrupts off
        LDS #$3000
        LDA #$22
        TFR A,DP
        LDX #$2200              ; clear the work RAM
        LDD #0
clrwork STD ,X++
        CMPX #$2400
        BNE clrwork
        ; The bit-reversal table: the display's leftmost dot is bit 0, the fonts' is bit 7.
        LDX #revmid
        CLRB
mkrev   LDA #8
        PSHS A,B
        CLRA
mkrev1  LSR 1,S                 ; the next bit of v, lowest first ...
        ROLA                    ; ... enters the result from the right
        DEC ,S
        BNE mkrev1
        LEAS 2,S
        STA B,X
        INCB
        BNE mkrev
        ; Both display pages blank; page 0 shown.
        LDA #1
        STA PAGEWIN
        JSR clearpage
        CLRA
        STA PAGEWIN
        STA PAGESHOW
        JSR clearpage
        ; The battery-backed RAM: a table that fails its checksums takes the factory values.
        LDX #HSTABLE
        LDB #32
        JSR blocksum
        CMPD ,X
        BNE badhs
        LDX #CHAMP
        LDB #8
        JSR blocksum
        CMPD ,X
        BEQ hsok
badhs   LDX #defaulths
        LDU #HSTABLE
        LDB #32
        JSR copy
        LDU #CHAMP
        LDB #8
        JSR copy
        JSR setsums
        LDX #SCORES             ; no last game either
        LDB #24
        JSR zero
hsok    LDX #ADJUST
        LDB #7
        JSR blocksum
        CMPD ,X
        BEQ adjok
        LDX #ADJUST
        LDB #7
        JSR zero
        LDA #3                  ; three balls
        STA ADJUST
        LDX #ADJUST
        LDB #7
        JSR blocksum
        STD ,X
adjok   CLR CURPLAYER           ; no game runs
        CLR CURBALL
        LDX #t_gameover
        JSR setstatus
        LDA #$1F                ; every string of the general illumination on
        STA GIPORT
        LDA #$FF                ; flipper coils off
        STA FLIPPERIO
        JSR attract
        CLR screen              ; the title first
        ANDCC #$EF              ; IRQ on
; The main loop: the switches as they close, then once a frame the rest.
main    JSR switches
        LDA frames
        CMPA seen
        BEQ main
        STA seen
        JSR everyframe
        BRA main

; ---------------------------------------------------------------------------------------------
; The IRQ, 16 times a frame: lamps, solenoids, flippers and the switch matrix
; ---------------------------------------------------------------------------------------------
irq     INC tick
        LDA tick
        ANDA #15
        BNE irq1
        INC frames
irq1    LDB tick                ; one lamp column each IRQ
        ANDB #7
        LDX #lamps
        LDA B,X
        PSHS A
        LDX #colmask
        LDA B,X
        CLR LAMPROW             ; no row while the column changes
        STA LAMPCOL
        PULS A
        STA LAMPROW
        ; Solenoids 1-8 and 9-16: on while their pulse lasts.
        LDX #soltime+8
        BSR pulses
        STA SOL1
        LDX #soltime+16
        BSR pulses
        STA SOL9
        ; Flipper buttons, and their coils while the flippers work.
        LDA FLIPPERIO
        COMA
        ANDA #$0A
        LDB fliplast
        STA fliplast
        STA flipnow
        COMB
        PSHS A
        ANDB ,S+
        ORB flipedge
        STB flipedge
        LDB #$FF
        TST flipen
        BEQ irq3
        BITA #$08
        BEQ irq2
        ANDB #%11110011         ; left flipper: solenoids 31 and 32
irq2    BITA #$02
        BEQ irq3
        ANDB #%11111100         ; right flipper: solenoids 29 and 30
irq3    STB FLIPPERIO
        ; The switch matrix, and what closed since the last scan.
        LDX #swnow
        LDA #1
irq4    STA SWCOL
        LDB SWROW
        STB ,X+
        LSLA
        BNE irq4
        LDX #swnow
        LDB #8
irq5    LDA 8,X                 ; last
        COMA
        ANDA ,X                 ; now and not last
        ORA 16,X
        STA 16,X
        LDA ,X
        STA 8,X
        LEAX 1,X
        DECB
        BNE irq5
        LDA #$80
        STA WATCHDOG
firq    RTI

; A = the eight solenoids below X whose pulse still runs (bit 0 the lowest); counts them down.
pulses  CLRA
        LDB #8
puls1   LSLA
        TST ,-X
        BEQ puls2
        DEC ,X
        ORA #1
puls2   DECB
        BNE puls1
        RTS

colmask FCB 1,2,4,8,16,32,64,128

; ---------------------------------------------------------------------------------------------
; Switches
; ---------------------------------------------------------------------------------------------

; Runs the handler of every switch that closed, and the flipper presses.
switches
        CLRB
sws1    LDX #swedge
        ORCC #$10
        LDA B,X
        CLR B,X
        ANDCC #$EF
        TSTA
        BEQ sws4
        PSHS B
        LSLB
        LSLB
        LSLB                    ; the matrix number of the column's first switch
sws2    LSRA
        BCC sws3
        PSHS A,B
        LDX #swtable
        LSLB
        JSR [B,X]
        PULS A,B
sws3    INCB
        TSTA
        BNE sws2
        PULS B
sws4    INCB
        CMPB #8
        BNE sws1
        ORCC #$10
        LDA flipedge
        CLR flipedge
        ANDCC #$EF
        TSTA
        BEQ sws5
        JSR flippers
sws5    RTS

; The handlers by matrix number (column - 1) x 8 + (row - 1).
swtable FDB none,none,sw_start,sw_tilt,none,none,none,none          ; 11-18
        FDB none,none,none,none,none,none,none,none                 ; 21-28
        FDB none,none,none,none,sw_sling1,sw_sling2,none,none       ; 31-38
        FDB sw_target1,sw_target2,sw_target3,sw_kick,sw_lane1,sw_lane2,sw_lane3,none ; 41-48
        FDB none,none,none,sw_bump1,sw_bump2,sw_bump3,none,none     ; 51-58
        FDB sw_outlane,sw_inlane,sw_inlane,none,none,none,none,none ; 61-68
        FDB none,none,none,none,none,none,none,none                 ; 71-78
        FDB none,none,none,none,none,none,none,none                 ; 81-88
none    RTS

; Carry clear while a ball is in play and may score.
playing LDA mode
        CMPA #M_PLAY
        BNE nplay
        TST tilted
        BNE nplay
        ANDCC #$FE
        RTS
nplay   ORCC #$01
        RTS

; Start: a game in attract mode, a player more on the first ball, the next letter of initials.
sw_start
        LDA mode
        BEQ startgame
        CMPA #M_INITIALS
        LBEQ initnext
        CMPA #M_BONUS
        BHS st9
        LDA CURBALL
        CMPA #1
        BNE st9
        LDA PLAYERS
        CMPA #4
        BHS st9
        INC PLAYERS
        LDB PLAYERS
        JSR scoreaddr
        LDB #6
        JSR zero
        LDA #snd_player
        JSR sound
        LDX #m_added
        JSR message
st9     RTS

startgame
        LDX #SCORES
        LDB #24
        JSR zero
        LDA #1
        STA PLAYERS
        STA CURPLAYER
        STA CURBALL
        LDA ADJUST              ; balls per game: the adjustment, 1 to 9
        BEQ sg1
        CMPA #9
        BLS sg2
sg1     LDA #3
sg2     STA BALLSPG
        LDA #snd_start
        JSR sound
        JMP startball

; Tilt: two warnings, then the ball is lost.
sw_tilt LDA mode
        CMPA #M_SERVE
        BLO tl9
        CMPA #M_PLAY
        BHI tl9
        TST tilted
        BNE tl9
        INC tiltwarn
        LDA tiltwarn
        CMPA #3
        BHS tl1
        LDA #snd_danger
        JSR sound
        LDX #m_danger
        JMP message
tl1     LDA #1
        STA tilted
        CLR flipen
        LDX #t_tilt
        JSR setstatus
        LDA #snd_tilt
        JSR sound
        LDA #1
        STA dirty
tl9     RTS

sw_sling1
        LDB #3                  ; solenoid 4
        BRA sling
sw_sling2
        LDB #4                  ; solenoid 5
sling   JSR playing
        BCS sl9
        LDX #soltime
        LDA #12
        STA B,X
        LDX #pts_100
        JSR addscore
        LDA #snd_sling
        JSR sound
sl9     RTS

sw_target1
        LDA #1
        BRA target
sw_target2
        LDA #2
        BRA target
sw_target3
        LDA #4
target  PSHS A
        JSR playing
        PULS A
        BCS tg9
        ORA targets
        STA targets
        LDX #pts_5000
        JSR addscore
        JSR bonusup
        LDA targets
        CMPA #7
        BNE tg1
        CLR targets             ; all three: the kick-out is lit
        LDA #1
        STA kicklit
        LDX #pts_25000
        JSR addscore
        LDA #snd_targets
        JSR sound
        LDX #m_targets
        JMP message
tg1     LDA #snd_target
        JMP sound
tg9     RTS

; The kick-out hole: the score as the ball falls in; the eject is the frame's work (kickout).
sw_kick JSR playing
        BCS kk9
        TST kicklit
        BEQ kk1
        CLR kicklit
        LDX #pts_50000
        JSR addscore
        LDX #m_kickbig
        BRA kk2
kk1     LDX #pts_10000
        JSR addscore
        LDX #m_kick
kk2     JSR message
        JSR bonusup
        JSR bonusup
        LDA #snd_kickin
        JMP sound
kk9     RTS

sw_lane1
        LDA #1
        BRA lane
sw_lane2
        LDA #2
        BRA lane
sw_lane3
        LDA #4
lane    PSHS A
        JSR playing
        PULS A
        BCS ln9
        ORA lanes
        STA lanes
        LDX #pts_1000
        JSR addscore
        JSR bonusup
        LDA lanes
        CMPA #7
        BNE ln1
        CLR lanes               ; all three: the bonus multiplier goes up
        LDA mult
        CMPA #5
        BHS ln0
        INC mult
ln0     LDA #snd_mult
        JSR sound
        LDX #m_mult
        JMP message
ln1     LDA #snd_lane
        JMP sound
ln9     RTS

sw_bump1
        CLRB
        BRA bumper
sw_bump2
        LDB #1
        BRA bumper
sw_bump3
        LDB #2
bumper  JSR playing
        BCS bp9
        LDX #bumpflash
        LDA #8
        STA B,X
        ADDB #8                 ; solenoids 9-11
        LDX #soltime
        LDA #12
        STA B,X
        LDX #pts_500
        JSR addscore
        LDA #snd_bumper
        JMP sound
bp9     RTS

sw_outlane
        JSR playing
        BCS ol9
        LDX #pts_5000
        BRA inout
sw_inlane
        JSR playing
        BCS ol9
        LDX #pts_2500
inout   JSR addscore
        JSR bonusup
        LDA #snd_inlane
        JMP sound
ol9     RTS

; Flipper presses (A: bit 3 left, bit 1 right): a letter of the initials, or in play the lit
; top lanes move along.
flippers
        LDB mode
        CMPB #M_INITIALS
        LBEQ initflip
        CMPB #M_PLAY
        BNE fp9
        TST tilted
        BNE fp9
        BITA #$08
        BEQ fp1
        LDB lanes               ; left: the lit lanes move left
        LSLB
        BITB #8
        BEQ fp0
        ORB #1
fp0     ANDB #7
        STB lanes
fp1     BITA #$02
        BEQ fp9
        LDB lanes               ; right: they move right
        LSRB
        BCC fp2
        ORB #4
fp2     STB lanes
fp9     RTS

bonusup LDA bonus
        CMPA #99
        BHS bu9
        INC bonus
bu9     RTS

; ---------------------------------------------------------------------------------------------
; Once a frame
; ---------------------------------------------------------------------------------------------
everyframe
        JSR trough
        JSR kickout
        ; Timers.
        LDA msgtime
        BEQ ef1
        DEC msgtime
        BNE ef1
        INC dirty               ; the message is gone
ef1     LDX #bumpflash
        LDB #3
ef2     TST ,X+
        BEQ ef3
        DEC -1,X
ef3     DECB
        BNE ef2
        LDA drawwait
        BEQ ef4
        DEC drawwait
ef4     LDB mode                ; the mode's own work
        LSLB
        LDX #modework
        JSR [B,X]
        JSR showlamps
        TST dirty
        BEQ ef5
        TST drawwait
        BNE ef5
        JSR draw
ef5     RTS

modework FDB attractframe,serveframe,playframe,bonusframe,initframe

; tcount = the balls in the trough: the closed switches among 31-33.
trough  LDB swnow+2
        CLRA
        LSRB
        ADCA #0
        LSRB
        ADCA #0
        LSRB
        ADCA #0
        STA tcount
        RTS

; The kick-out hole holds its ball a second, then kicks it out; it kicks again while the ball
; stays in.
kickout LDA swnow+3
        BITA #$08               ; switch 44
        BEQ ko8
        LDA kicktime
        BNE ko1
        LDA #60
        STA kicktime
        RTS
ko1     DEC kicktime
        BNE ko9
        LDA #20                 ; solenoid 3
        STA soltime+2
        LDA #snd_kickout
        JMP sound
ko8     CLR kicktime
ko9     RTS

attractframe
        DEC screentime
        BNE af9
af0     INC screen
        LDA screen
        CMPA #6
        BLO af1
        CLR screen
af1     CMPA #5                 ; the last game's players 3 and 4 only when they played
        BNE af2
        LDA PLAYERS
        CMPA #3
        BLO af0
af2     LDA #180
        STA screentime
        INC dirty
af9     RTS

; Serving: the eject fires until a ball has left the trough (a trough that fills meanwhile
; counts from its new number of balls).
serveframe
        LDA tcount
        CMPA tbefore
        BLO sv0
        STA tbefore
        BRA sv1
sv0     STA tafter              ; the ball is out
        LDA #M_PLAY
        STA mode
        LDA #1
        STA flipen
        RTS
sv1     DEC servetime
        BNE sv9
eject   LDA #24                 ; the trough eject, solenoid 1
        STA soltime
        LDA #120
        STA servetime
sv9     RTS

; In play: a ball more in the trough is the ball drained.
playframe
        LDA tcount
        CMPA tafter
        BLS pf1
        CLR flipen
        LDA #snd_drain
        JSR sound
        TST tilted
        LBNE nextball           ; a tilted ball has no bonus
        LDA #M_BONUS
        STA mode
        LDA #40
        STA bonustime
        CLR bonusdone
        INC dirty
        RTS
pf1     LDA PLAYERS             ; with other players, their scores take turns on the display
        CMPA #2
        BLO pf9
        DEC othertime
        BNE pf9
        LDA #120
        STA othertime
        INC dirty
        LDA other
pf2     INCA
        CMPA PLAYERS
        BLS pf3
        LDA #1
pf3     CMPA CURPLAYER
        BEQ pf2
        STA other
pf9     RTS

; The bonus: 1,000 times the multiplier for every count, counted down into the score.
bonusframe
        DEC bonustime
        BNE bf9
        TST bonusdone
        LBNE nextball
        LDA bonus
        BEQ bf1
        DEC bonus
        LDB mult
        DECB
        LDA #5
        MUL
        ADDD #pts_bonus
        TFR D,X
        JSR addscore
        LDA #snd_bonus
        JSR sound
        LDA #7
        STA bonustime
        RTS
bf1     INC bonusdone
        LDA #60
        STA bonustime
bf9     RTS

initframe
        LDA frames              ; the letter being chosen blinks
        ANDA #7
        BNE if1
        INC dirty
if1     LDD inittime
        SUBD #1
        STD inittime
        LBEQ initdone           ; nobody came: the letters as they stand
        RTS

; ---------------------------------------------------------------------------------------------
; The course of a game
; ---------------------------------------------------------------------------------------------

; A ball for the player up: the playfield's state starts afresh.
startball
        CLR tilted
        CLR tiltwarn
        CLR targets
        CLR lanes
        CLR bonus
        CLR kicklit
        CLR msgtime
        LDA #1
        STA mult
        LDA #120
        STA othertime
        LDA CURPLAYER
        STA other
        LDX #t_play
        JSR setstatus
        LDA #M_SERVE
        STA mode
        JSR trough              ; as the switches stand now
        STA tbefore
        LDA #snd_serve
        JSR sound
        INC dirty
        JMP eject

; The next player, or the next ball, or the end of the game.
nextball
        LDA CURPLAYER
        CMPA PLAYERS
        BHS nb1
        INC CURPLAYER
        BRA startball
nb1     LDA CURBALL
        CMPA BALLSPG
        BHS gameend
        INC CURBALL
        LDA #1
        STA CURPLAYER
        BRA startball

; The game is over: the players whose scores beat the high-score table enter their initials.
gameend CLR flipen
        CLR CURPLAYER
        CLR CURBALL
        CLRB
; Looks for a qualifying player after player B.
nextinit
        INCB
        CMPB PLAYERS
        BHI gameover
        PSHS B
        JSR scoreaddr
        LDU #HSTABLE+27         ; high score 4
        JSR cmpscore
        PULS B
        BLS nextinit
        STB initplayer          ; this one: the initials start at "A"
        CLR initpos
        LDA #'A'
        STA letters
        LDA #' '
        STA letters+1
        STA letters+2
        LDD #1800               ; half a minute
        STD inittime
        LDA #M_INITIALS
        STA mode
        LDX #t_initials
        JSR setstatus
        LDA #snd_highscore
        JSR sound
        INC dirty
        RTS

gameover
        CLR mode
        LDX #t_gameover
        JSR setstatus
        LDA #snd_gameover
        JSR sound
attract CLR mode
        LDA #4                  ; the last game's scores first
        STA screen
        LDA #240
        STA screentime
        INC dirty
        RTS

; Initials: the flippers step the letter being chosen, start takes it.
initflip
        LDX #letters
        LDB initpos
        ABX
        LDB ,X
        BITA #$08
        BEQ ifl2
        CMPB #' '               ; left: the letter before (blank before A, Z before blank)
        BNE ifl0
        LDB #'Z'+1
ifl0    CMPB #'A'
        BNE ifl1
        LDB #' '+1
ifl1    DECB
ifl2    BITA #$02
        BEQ ifl5
        CMPB #' '               ; right: the letter after
        BNE ifl3
        LDB #'A'-1
ifl3    CMPB #'Z'
        BNE ifl4
        LDB #' '-1
ifl4    INCB
ifl5    STB ,X
        LDA #snd_letter
        JSR sound
        LDD #1800
        STD inittime
        INC dirty
        RTS

initnext
        LDA #snd_pick
        JSR sound
        LDD #1800
        STD inittime
        INC dirty
        INC initpos
        LDA initpos
        CMPA #3
        BHS initdone
        LDX #letters
        LDB initpos
        ABX
        LDA #'A'
        STA ,X
        RTS

; The letters are in: the score takes its place in the table, then the next player.
initdone
        LDB initplayer
        JSR scoreaddr
        STX newscore
        CLRB                    ; the rank: the first entry the score beats
id1     PSHS B
        LDX #entries
        LSLB
        LDU B,X
        LEAU 3,U
        LDX newscore
        JSR cmpscore
        PULS B
        BHI id2
        INCB
        CMPB #5
        BLO id1
        BRA id9
id2     STB rank
        LDB #4                  ; the entries below move down one place
id3     CMPB rank
        BLS id5
        PSHS B
        LSLB
        LDX #entries
        ABX
        LDU ,X
        LDX -2,X
        LDB #8
        JSR copy
        PULS B
        DECB
        BRA id3
id5     LDB rank
        LSLB
        LDX #entries
        ABX
        LDU ,X
        LDX #letters
        LDB #3
        JSR copy
        LDX newscore
        LDB #5
        JSR copy
        JSR setsums
id9     LDB initplayer
        JMP nextinit

; The high-score entries, the grand champion first.
entries FDB CHAMP,HSTABLE,HSTABLE+8,HSTABLE+16,HSTABLE+24

; ---------------------------------------------------------------------------------------------
; Scores, sums and small helpers
; ---------------------------------------------------------------------------------------------

; X = the score of player B (1-4).
scoreaddr
        DECB
        LDA #6
        MUL
        ADDD #SCORES
        TFR D,X
        RTS

; Adds the five BCD bytes at X to the player up's score (nothing while tilted).
addscore
        TST tilted
        BNE as9
        LDB CURPLAYER
        BEQ as9
        PSHS X
        JSR scoreaddr
        TFR X,U
        PULS X
        LEAX 5,X
        LEAU 5,U
        LDB #5
        ANDCC #$FE
as1     LDA ,-U
        ADCA ,-X
        DAA
        STA ,U
        DECB
        BNE as1
        INC dirty
as9     RTS

; Compares the five-byte scores at X and U: the flags of X - U (BHI: X is higher).
cmpscore
        PSHS X,U
        LDB #5
cs1     LDA ,X+
        CMPA ,U+
        BNE cs2
        DECB
        BNE cs1
cs2     PULS X,U,PC

; D = the checksum of the B bytes from X; X ends after them, where the checksum is kept.
blocksum
        PSHS B
        LDD #0
        PSHS D
bs1     LDB ,X+
        CLRA
        ADDD ,S
        STD ,S
        DEC 2,S
        BNE bs1
        PULS D
        COMA
        COMB
        LEAS 1,S
        RTS

setsums LDX #HSTABLE
        LDB #32
        JSR blocksum
        STD ,X
        LDX #CHAMP
        LDB #8
        JSR blocksum
        STD ,X
        RTS

; Copies B bytes from X to U (both advance).
copy    LDA ,X+
        STA ,U+
        DECB
        BNE copy
        RTS

; Clears B bytes from X.
zero    CLR ,X+
        DECB
        BNE zero
        RTS

; The status text: the string at X, padded with zeros to 16 bytes.
setstatus
        LDU #STATUS
        LDB #16
ss1     LDA ,X
        BEQ ss2
        LEAX 1,X
ss2     STA ,U+
        DECB
        BNE ss1
        RTS

sound   STA SNDDATA
        RTS

; Shows the string at X on the bottom line for a second and a half.
message STX msgptr
        LDA #90
        STA msgtime
        INC dirty
        RTS

; ---------------------------------------------------------------------------------------------
; Lamps
; ---------------------------------------------------------------------------------------------
showlamps
        LDX #lamps
        LDB #8
        JSR zero
        LDB frames              ; the blink phase: on for 8 frames, off for 8
        ANDB #8
        PSHS B
        LDA mode
        BNE sl1
        ; Attract: a column of lamps runs across the playfield; the game over lamp is lit.
        LDB frames
        LSRB
        LSRB
        LSRB
        ANDB #7
        LDX #lamps
        LDA #$FF
        STA B,X
        LDA lamps+3
        ORA #$10                ; 45
        STA lamps+3
        PULS B,PC
sl1     CMPA #M_INITIALS
        BNE sl2
        TST ,S                  ; initials: the game over lamp blinks
        BEQ sl1a
        LDA #$10
        STA lamps+3
sl1a    PULS B,PC
sl2     ; Column 1: targets (11-13), kick-out (14, blinking while lit), top lanes (15-17).
        LDA lanes
        LSLA
        LSLA
        LSLA
        LSLA
        ORA targets
        TST kicklit
        BEQ sl3
        TST ,S
        BEQ sl3
        ORA #$08
sl3     STA lamps
        ; Column 2: outlane and inlanes (21-23), the shooter lane (24, blinking while a ball
        ; waits there), the multiplier (25-28).
        LDA #$07
        LDB swnow+2
        BITB #$08               ; switch 34
        BEQ sl4
        TST ,S
        BEQ sl4
        ORA #$08
sl4     LDB mult
        LDX #multlamps
        ORA B,X
        STA lamps+1
        ; Column 3: the bonus count, a lamp for each up to eight (31-38).
        LDB bonus
        CMPB #8
        BLS sl5
        LDB #8
sl5     LDX #countlamps
        LDA B,X
        STA lamps+2
        ; Column 4: the player up (41-44) and tilt (46).
        LDB CURPLAYER
        LDX #playerlamps
        LDA B,X
        TST tilted
        BEQ sl6
        ORA #$20
sl6     STA lamps+3
        ; Column 5: the pop bumpers (51-53), dark a moment when hit.
        CLRA
        LDB #1
        LDX #bumpflash
sl7     TST ,X+
        BNE sl8
        PSHS B
        ORA ,S+
sl8     LSLB
        CMPB #8
        BNE sl7
        STA lamps+4
        PULS B,PC

multlamps   FCB 0,0,$10,$30,$70,$F0             ; multiplier 1-5: lamps 25-28
countlamps  FCB 0,1,3,7,15,31,63,127,255        ; 0-8 lamps of a column
playerlamps FCB 0,1,2,4,8                       ; player 1-4: lamps 41-44

; ---------------------------------------------------------------------------------------------
; The display
; ---------------------------------------------------------------------------------------------

; Draws the screen of the mode into the page not shown, then shows it.
draw    CLR dirty
        LDA #3
        STA drawwait
        LDA shown
        EORA #1
        STA PAGEWIN
        JSR clearpage
        LDB mode
        LSLB
        LDX #painters
        JSR [B,X]
        LDA shown
        EORA #1
        STA shown
        STA PAGESHOW
        RTS

painters FDB paintattract,paintplay,paintplay,paintbonus,paintinitials

clearpage
        LDX #WINDOW
        LDD #0
cp1     STD ,X++
        CMPX #WINDOW+512
        BNE cp1
        RTS

; The string at X with its top on dot row A (0 to LASTROW), from column B (0-15); what does not
; fit in the row's sixteen columns is left out.
text    PSHS Y,U
        CMPA #LASTROW
        BHI tx9
        PSHS B
        LDB #16
        MUL
        ADDB ,S+
        ADDD #WINDOW
        TFR D,Y
tx1     LDB ,X+
        BEQ tx9
        SUBB #$20
        CMPB #64
        BLO tx2
        CLRB                    ; outside the font: a blank
tx2     LDA #8
        MUL
        ADDD #font
        TFR D,U
        PSHS X
        LDX #revmid
        LDA #8
        PSHS A
tx3     LDB ,U+
        LDA B,X
        STA ,Y
        LEAY 16,Y
        DEC ,S
        BNE tx3
        LEAS 1,S
        PULS X
        LEAY -127,Y             ; back to the top row, one column on
        TFR Y,D
        BITB #15                ; past the last column
        BNE tx1
tx9     PULS Y,U,PC

; The string at X centred on dot row A.
centre  PSHS A,X
        JSR strlen
        NEGB
        ADDB #16
        BPL ce1
        CLRB
ce1     LSRB
        PULS A,X
        BRA text

; B = the length of the string at X.
strlen  PSHS X
        CLRB
sn1     TST ,X+
        BEQ sn2
        INCB
        BRA sn1
sn2     PULS X,PC

; The digits and commas at X in the tall figures, centred on rows 8-23.
big     PSHS Y,U
        JSR strlen
        NEGB
        ADDB #16
        BPL bg0
        CLRB
bg0     LSRB
        CLRA
        ADDD #WINDOW+128
        TFR D,Y
bg1     LDB ,X+
        BEQ bg9
        CMPB #','
        BNE bg2
        LDB #10
        BRA bg4
bg2     CMPB #' '
        BNE bg3
        LDB #11
        BRA bg4
bg3     SUBB #'0'
bg4     LDA #16
        MUL
        ADDD #bigfont
        TFR D,U
        PSHS X
        LDX #revmid
        LDA #16
        PSHS A
bg5     LDB ,U+
        LDA B,X
        STA ,Y
        LEAY 16,Y
        DEC ,S
        BNE bg5
        LEAS 1,S
        PULS X
        LEAY -255,Y             ; back to the top row, one column on
        BRA bg1
bg9     PULS Y,U,PC

; The score at X (five BCD bytes) as text in textbuf: no leading zeros, commas between
; thousands. X is left at textbuf.
score   LDU #digits
        LDB #5
sc1     LDA ,X
        LSRA
        LSRA
        LSRA
        LSRA
        STA ,U+
        LDA ,X+
        ANDA #$0F
        STA ,U+
        DECB
        BNE sc1
        LDU #digits
        LDB #10                 ; digits left, this one included
sc2     CMPB #1
        BEQ sc3
        TST ,U
        BNE sc3
        LEAU 1,U
        DECB
        BRA sc2
sc3     LDX #textbuf
sc4     LDA ,U+
        ADDA #'0'
        STA ,X+
        DECB
        BEQ sc6
        CMPB #3
        BEQ sc5
        CMPB #6
        BEQ sc5
        CMPB #9
        BNE sc4
sc5     LDA #','
        STA ,X+
        BRA sc4
sc6     CLR ,X
        LDX #textbuf
        RTS

; The number A (0-99) in decimal at X; X is left at the closing zero.
number  CLRB
nm1     CMPA #10
        BLO nm2
        SUBA #10
        INCB
        BRA nm1
nm2     TSTB
        BEQ nm3
        ADDB #'0'
        STB ,X+
nm3     ADDA #'0'
        STA ,X+
        CLR ,X
        RTS

; Appends the string at U to X; X is left at the closing zero.
append  LDA ,U+
        STA ,X+
        BNE append
        LEAX -1,X
        RTS

; Dot row A: the string at U from the first column, the score at X (five BCD bytes) ending in
; the last.
scoreline
        PSHS A,U
        JSR score
        JSR strlen
        NEGB
        ADDB #16
        LDA ,S
        JSR text
        PULS A,X
        CLRB
        JMP text

; Dot row A: player B's number, then the player's score.
playerscore
        PSHS A,B
        JSR scoreaddr
        LDU #labelbuf
        LDA 1,S
        ADDA #'0'
        STA ,U
        CLR 1,U
        PULS A,B
        BRA scoreline

; textbuf: the string at U and the number A ("BALL 2"); X is left at the closing zero.
labelled
        PSHS A
        LDX #textbuf
        BSR append
        PULS A
        BRA number

; Attract mode: the title, the grand champion, the high scores, the last game.
paintattract
        LDB screen
        LSLB
        LDX #attractscreens
        JMP [B,X]

attractscreens FDB title,champion,highscores1,highscores2,lastgame,lastgame2

title   LDX #m_title
        LDA #LINE1
        JSR centre
        LDX #m_freeplay
        LDA #LINE2
        JSR centre
        LDX #m_press
        LDA #LINE3
        JMP centre

champion
        LDX #m_champion
        LDA #TOPLINE
        JSR centre
        LDX #CHAMP+3
        JSR score
        JSR big
        LDX #CHAMP
        LDU #labelbuf
        LDB #3
        JSR copy
        CLR ,U
        LDX #labelbuf
        LDA #BOTLINE
        JMP centre

; The high scores, two a page under the title.
highscores1
        CLRB
        BRA hs1
highscores2
        LDB #2
hs1     PSHS B
        LDX #m_highscores
        LDA #LINE1
        JSR centre
        LDB ,S
        LDA #LINE2
        BSR hsline
        PULS B
        INCB
        LDA #LINE3
; Dot row A: high score B + 1 as "n ABC" and its score.
hsline  PSHS A
        PSHS B
        LDA #8
        MUL
        ADDD #HSTABLE
        TFR D,X
        LDU #labelbuf
        LDA ,S
        ADDA #'1'
        STA ,U+
        LDA #' '
        STA ,U+
        LDB #3
        JSR copy                ; the initials; X is left at the score
        CLR ,U
        LDU #labelbuf
        PULS A,B                ; A: the entry, B: the row
        TFR B,A
        JMP scoreline

; The last game's scores under "GAME OVER", two players a page (the title when no game was
; played).
lastgame
        CLRB                    ; players 1 and 2
        BRA lg0
lastgame2
        LDB #2                  ; players 3 and 4
lg0     LDA PLAYERS
        LBEQ title
        PSHS B
        LDX #m_gameover
        LDA #LINE1
        JSR centre
        LDB ,S
        INCB
        CMPB PLAYERS
        BHI lg9
        LDA #LINE2
        JSR playerscore
        LDB ,S
        ADDB #2
        CMPB PLAYERS
        BHI lg9
        LDA #LINE3
        JSR playerscore
lg9     PULS B,PC

; In play: player and ball, the score, and a message or another player's score.
paintplay
        TST tilted
        BEQ pp1
        LDX #m_tilt
        LDA #LINE2
        JMP centre
pp1     LDU #m_player
        LDA CURPLAYER
        JSR labelled
        LDX #textbuf
        LDA #TOPLINE
        CLRB
        JSR text
        LDU #m_ball
        LDA CURBALL
        JSR labelled
        LDX #textbuf
        LDA #TOPLINE
        LDB #10
        JSR text
        LDB CURPLAYER
        JSR scoreaddr
        JSR score
        JSR big
        LDA msgtime
        BEQ pp2
        LDX msgptr
        LDA #BOTLINE
        JMP centre
pp2     LDA PLAYERS
        CMPA #2
        BLO pp9
        LDA #BOTLINE
        LDB other
        JMP playerscore
pp9     RTS

; The bonus: the score rising, the count and the multiplier.
paintbonus
        LDX #m_endofball
        LDA #TOPLINE
        JSR centre
        LDB CURPLAYER
        JSR scoreaddr
        JSR score
        JSR big
        LDU #m_bonus
        LDA bonus
        JSR labelled
        LDU #m_times
        JSR append
        LDA mult
        JSR number
        LDX #textbuf
        LDA #BOTLINE
        JMP centre

; Initials: the player, the request, then the letters (the one being chosen blinks) and the
; score.
paintinitials
        LDU #m_player
        LDA initplayer
        JSR labelled
        LDX #textbuf
        LDA #LINE1
        JSR centre
        LDX #m_initials
        LDA #LINE2
        JSR centre
        LDX #labelbuf
        LDU #letters
        CLRB
pi1     CMPB initpos
        BHI pi3
        BLO pi2
        LDA frames
        ANDA #8
        BEQ pi3
pi2     LDA B,U
        BRA pi4
pi3     LDA #'_'
pi4     STA ,X+
        LDA #' '
        STA ,X+
        INCB
        CMPB #3
        BLO pi1
        CLR -1,X
        LDB initplayer
        JSR scoreaddr
        LDU #labelbuf
        LDA #LINE3
        JMP scoreline

; ---------------------------------------------------------------------------------------------
; Texts, points and factory values
; ---------------------------------------------------------------------------------------------
t_gameover FCC "GAME OVER"      ; status texts
        FCB 0
t_play  FCC "BALL IN PLAY"
        FCB 0
t_initials FCC "ENTER INITIALS"
        FCB 0
t_tilt  FCC "TILT"
        FCB 0

m_title FCC "BELVARDINE"        ; display texts
        FCB 0
m_press FCC "PRESS START"
        FCB 0
m_champion FCC "GRAND CHAMPION"
        FCB 0
m_highscores FCC "HIGH SCORES"
        FCB 0
m_freeplay FCC "FREE PLAY"
        FCB 0
m_gameover FCC "GAME OVER"
        FCB 0
m_player FCC "PLAYER "
        FCB 0
m_ball  FCC "BALL "
        FCB 0
m_tilt  FCC "TILT"
        FCB 0
m_endofball FCC "END OF BALL"
        FCB 0
m_bonus FCC "BONUS "
        FCB 0
m_times FCC " X "
        FCB 0
m_initials FCC "ENTER INITIALS"
        FCB 0
m_danger FCC "DANGER"           ; messages on the bottom line
        FCB 0
m_targets FCC "TARGETS 25,000"
        FCB 0
m_kick  FCC "KICK-OUT 10,000"
        FCB 0
m_kickbig FCC "KICK-OUT 50,000"
        FCB 0
m_mult  FCC "MULTIPLIER UP"
        FCB 0
m_added FCC "PLAYER ADDED"
        FCB 0

; Points, five packed BCD bytes each.
pts_100   FCB $00,$00,$00,$01,$00
pts_500   FCB $00,$00,$00,$05,$00
pts_1000  FCB $00,$00,$00,$10,$00
pts_2500  FCB $00,$00,$00,$25,$00
pts_5000  FCB $00,$00,$00,$50,$00
pts_10000 FCB $00,$00,$01,$00,$00
pts_25000 FCB $00,$00,$02,$50,$00
pts_50000 FCB $00,$00,$05,$00,$00
pts_bonus FCB $00,$00,$00,$10,$00 ; a bonus count at multipliers 1-5
          FCB $00,$00,$00,$20,$00
          FCB $00,$00,$00,$30,$00
          FCB $00,$00,$00,$40,$00
          FCB $00,$00,$00,$50,$00

; The factory high scores: high scores 1-4, then the grand champion.
defaulths FCC "AAA"
        FCB $00,$00,$25,$00,$00
        FCC "BBB"
        FCB $00,$00,$10,$00,$00
        FCC "CCC"
        FCB $00,$00,$05,$00,$00
        FCC "DDD"
        FCB $00,$00,$01,$00,$00
        FCC "GCH"
        FCB $00,$00,$50,$00,$00

; Sound commands to the sound board.
snd_lane      EQU $01
snd_target    EQU $02
snd_bumper    EQU $03
snd_sling     EQU $04
snd_kickin    EQU $05
snd_kickout   EQU $06
snd_bonus     EQU $07
snd_mult      EQU $08
snd_targets   EQU $09
snd_inlane    EQU $0A
snd_drain     EQU $0B
snd_start     EQU $0C
snd_player    EQU $0D
snd_letter    EQU $0E
snd_pick      EQU $0F
snd_danger    EQU $10
snd_tilt      EQU $11
snd_gameover  EQU $12
snd_serve     EQU $13
snd_highscore EQU $14


; The small font: 64 glyphs for the characters $20 to $5F, 8 rows of 8 dots each (a 5 x 7
; letter in the middle of the cell); bit 7 is the leftmost dot.
font
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; ' '
        FCB %00010000,%00010000,%00010000,%00010000,%00010000,%00000000,%00010000,%00000000 ; '!'
        FCB %00101000,%00101000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; quote
        FCB %00101000,%00101000,%01111100,%00101000,%01111100,%00101000,%00101000,%00000000 ; '#'
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; '$'
        FCB %01100000,%01100100,%00001000,%00010000,%00100000,%01001100,%00001100,%00000000 ; '%'
        FCB %00110000,%01001000,%01001000,%00110000,%01010100,%01001000,%00110100,%00000000 ; '&'
        FCB %00010000,%00010000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; apostrophe
        FCB %00001000,%00010000,%00100000,%00100000,%00100000,%00010000,%00001000,%00000000 ; '('
        FCB %00100000,%00010000,%00001000,%00001000,%00001000,%00010000,%00100000,%00000000 ; ')'
        FCB %00000000,%00010000,%01010100,%00111000,%01010100,%00010000,%00000000,%00000000 ; '*'
        FCB %00000000,%00010000,%00010000,%01111100,%00010000,%00010000,%00000000,%00000000 ; '+'
        FCB %00000000,%00000000,%00000000,%00000000,%00011000,%00001000,%00010000,%00000000 ; ','
        FCB %00000000,%00000000,%00000000,%01111100,%00000000,%00000000,%00000000,%00000000 ; '-'
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00110000,%00110000,%00000000 ; '.'
        FCB %00000000,%00000100,%00001000,%00010000,%00100000,%01000000,%00000000,%00000000 ; '/'
        FCB %00111000,%01000100,%01001100,%01010100,%01100100,%01000100,%00111000,%00000000 ; '0'
        FCB %00010000,%00110000,%00010000,%00010000,%00010000,%00010000,%00111000,%00000000 ; '1'
        FCB %00111000,%01000100,%00000100,%00001000,%00010000,%00100000,%01111100,%00000000 ; '2'
        FCB %01111100,%00001000,%00010000,%00001000,%00000100,%01000100,%00111000,%00000000 ; '3'
        FCB %00001000,%00011000,%00101000,%01001000,%01111100,%00001000,%00001000,%00000000 ; '4'
        FCB %01111100,%01000000,%01111000,%00000100,%00000100,%01000100,%00111000,%00000000 ; '5'
        FCB %00011000,%00100000,%01000000,%01111000,%01000100,%01000100,%00111000,%00000000 ; '6'
        FCB %01111100,%00000100,%00001000,%00010000,%00100000,%00100000,%00100000,%00000000 ; '7'
        FCB %00111000,%01000100,%01000100,%00111000,%01000100,%01000100,%00111000,%00000000 ; '8'
        FCB %00111000,%01000100,%01000100,%00111100,%00000100,%00001000,%00110000,%00000000 ; '9'
        FCB %00000000,%00110000,%00110000,%00000000,%00110000,%00110000,%00000000,%00000000 ; ':'
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; semicolon
        FCB %00001000,%00010000,%00100000,%01000000,%00100000,%00010000,%00001000,%00000000 ; '<'
        FCB %00000000,%00000000,%01111100,%00000000,%01111100,%00000000,%00000000,%00000000 ; '='
        FCB %00100000,%00010000,%00001000,%00000100,%00001000,%00010000,%00100000,%00000000 ; '>'
        FCB %00111000,%01000100,%00000100,%00001000,%00010000,%00000000,%00010000,%00000000 ; '?'
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; '@'
        FCB %00111000,%01000100,%01000100,%01111100,%01000100,%01000100,%01000100,%00000000 ; 'A'
        FCB %01111000,%01000100,%01000100,%01111000,%01000100,%01000100,%01111000,%00000000 ; 'B'
        FCB %00111000,%01000100,%01000000,%01000000,%01000000,%01000100,%00111000,%00000000 ; 'C'
        FCB %01110000,%01001000,%01000100,%01000100,%01000100,%01001000,%01110000,%00000000 ; 'D'
        FCB %01111100,%01000000,%01000000,%01111000,%01000000,%01000000,%01111100,%00000000 ; 'E'
        FCB %01111100,%01000000,%01000000,%01111000,%01000000,%01000000,%01000000,%00000000 ; 'F'
        FCB %00111000,%01000100,%01000000,%01011100,%01000100,%01000100,%00111100,%00000000 ; 'G'
        FCB %01000100,%01000100,%01000100,%01111100,%01000100,%01000100,%01000100,%00000000 ; 'H'
        FCB %00111000,%00010000,%00010000,%00010000,%00010000,%00010000,%00111000,%00000000 ; 'I'
        FCB %00011100,%00001000,%00001000,%00001000,%00001000,%01001000,%00110000,%00000000 ; 'J'
        FCB %01000100,%01001000,%01010000,%01100000,%01010000,%01001000,%01000100,%00000000 ; 'K'
        FCB %01000000,%01000000,%01000000,%01000000,%01000000,%01000000,%01111100,%00000000 ; 'L'
        FCB %01000100,%01101100,%01010100,%01010100,%01000100,%01000100,%01000100,%00000000 ; 'M'
        FCB %01000100,%01000100,%01100100,%01010100,%01001100,%01000100,%01000100,%00000000 ; 'N'
        FCB %00111000,%01000100,%01000100,%01000100,%01000100,%01000100,%00111000,%00000000 ; 'O'
        FCB %01111000,%01000100,%01000100,%01111000,%01000000,%01000000,%01000000,%00000000 ; 'P'
        FCB %00111000,%01000100,%01000100,%01000100,%01010100,%01001000,%00110100,%00000000 ; 'Q'
        FCB %01111000,%01000100,%01000100,%01111000,%01010000,%01001000,%01000100,%00000000 ; 'R'
        FCB %00111100,%01000000,%01000000,%00111000,%00000100,%00000100,%01111000,%00000000 ; 'S'
        FCB %01111100,%00010000,%00010000,%00010000,%00010000,%00010000,%00010000,%00000000 ; 'T'
        FCB %01000100,%01000100,%01000100,%01000100,%01000100,%01000100,%00111000,%00000000 ; 'U'
        FCB %01000100,%01000100,%01000100,%01000100,%01000100,%00101000,%00010000,%00000000 ; 'V'
        FCB %01000100,%01000100,%01000100,%01010100,%01010100,%01010100,%00101000,%00000000 ; 'W'
        FCB %01000100,%01000100,%00101000,%00010000,%00101000,%01000100,%01000100,%00000000 ; 'X'
        FCB %01000100,%01000100,%00101000,%00010000,%00010000,%00010000,%00010000,%00000000 ; 'Y'
        FCB %01111100,%00000100,%00001000,%00010000,%00100000,%01000000,%01111100,%00000000 ; 'Z'
        FCB %00111000,%00100000,%00100000,%00100000,%00100000,%00100000,%00111000,%00000000 ; '['
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; '\'
        FCB %00111000,%00001000,%00001000,%00001000,%00001000,%00001000,%00111000,%00000000 ; ']'
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; '^'
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%01111100,%00000000 ; '_'

; The tall digits of the scores: '0' to '9', then ',' and ' ' (indexes 10 and 11), 16 rows
; of 8 dots each (a 7 x 14 figure); bit 7 is the leftmost dot.
bigfont
        FCB %00000000,%01111100,%11111110,%11000110,%11000110,%11001110,%11011110,%11110110 ; '0'
        FCB %11100110,%11000110,%11000110,%11000110,%11000110,%11111110,%01111100,%00000000
        FCB %00000000,%00011000,%00111000,%01111000,%00011000,%00011000,%00011000,%00011000 ; '1'
        FCB %00011000,%00011000,%00011000,%00011000,%00011000,%01111110,%01111110,%00000000
        FCB %00000000,%01111100,%11111110,%11000110,%00000110,%00000110,%00001110,%00011100 ; '2'
        FCB %00111000,%01110000,%11100000,%11000000,%11000000,%11111110,%11111110,%00000000
        FCB %00000000,%01111100,%11111110,%11000110,%00000110,%00000110,%00011100,%00011110 ; '3'
        FCB %00000110,%00000110,%00000110,%00000110,%11000110,%11111110,%01111100,%00000000
        FCB %00000000,%00001100,%00011100,%00111100,%01101100,%11001100,%11001100,%11001100 ; '4'
        FCB %11111110,%11111110,%00001100,%00001100,%00001100,%00001100,%00001100,%00000000
        FCB %00000000,%11111110,%11111110,%11000000,%11000000,%11111100,%11111110,%00000110 ; '5'
        FCB %00000110,%00000110,%00000110,%00000110,%11000110,%11111110,%01111100,%00000000
        FCB %00000000,%00111100,%01111100,%11100000,%11000000,%11000000,%11111100,%11111110 ; '6'
        FCB %11000110,%11000110,%11000110,%11000110,%11000110,%11111110,%01111100,%00000000
        FCB %00000000,%11111110,%11111110,%00000110,%00000110,%00001110,%00001100,%00011100 ; '7'
        FCB %00011000,%00111000,%00110000,%00110000,%00110000,%00110000,%00110000,%00000000
        FCB %00000000,%01111100,%11111110,%11000110,%11000110,%11000110,%01111100,%01111100 ; '8'
        FCB %11000110,%11000110,%11000110,%11000110,%11000110,%11111110,%01111100,%00000000
        FCB %00000000,%01111100,%11111110,%11000110,%11000110,%11000110,%11000110,%11111110 ; '9'
        FCB %01111110,%00000110,%00000110,%00000110,%00001110,%01111100,%01111000,%00000000
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; comma
        FCB %00000000,%00000000,%00000000,%00111000,%00111000,%00011000,%00110000,%00000000
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000 ; blank
        FCB %00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000,%00000000

; ---------------------------------------------------------------------------------------------
; Vectors: SWI3, SWI2, FIRQ, IRQ, SWI, NMI, reset
; ---------------------------------------------------------------------------------------------
        ORG $FFF2
        FDB reset,reset,firq,irq,reset,reset,reset
