/*
 * Holds the text that the list of candidate words is read from. The elements keep their commas, so
 * the vector counts lines of data and not words: 47 lines of 11 items make 517 items, which is 516
 * words and the closing marker. loadWordList in game/word_choice.cpp takes items until it meets
 * the marker and counts those before it, and chooseSecretWord draws an index from that count, so
 * the draw follows a longer or shorter list by itself.
 */
#include "game/word_data.h"

namespace kalbosh {

// The candidate words, eleven to a line; "EIND" closes the list.
const std::vector<std::string_view>& wordDataLines() {
  // Built on the first call and kept until the program ends; the views point into string literals,
  // which live as long. An edit must keep the marker last and in capitals, since loadWordList
  // leaves its loop normally only there, and the words before it within kWordListCapacity, as
  // entries.at() throws past that. Capitals in a word do not matter, as in Angle, because the
  // chosen word is put in upper case. A word may stand twice, as beach, video and water do; the
  // draw is by index, so such a word has two entries that can be picked.
  static const std::vector<std::string_view> lines = {
      "poops,chong,chunk,hauls,meals,water,casio,weird,crazy,farts,bones",
      "atari,trash,beach,juice,video,about,above,abuse,actor,acute,admit",
      "adopt,adult,after,again,agent,agree,ahead,alarm,album,alert,alike",
      "alive,allow,alone,along,alter,among,anger,Angle,angry,apart,apple",
      "apply,arena,argue,arise,array,aside,asset,audio,audit,avoid,award",
      "aware,badly,baker,bases,basic,basis,beach,began,begin,begun,being",
      "below,bench,billy,birth,black,blame,blind,block,blood,board,boost",
      "booth,bound,brain,brand,bread,break,breed,brief,bring,broad,broke",
      "brown,build,built,buyer,cable,calif,carry,catch,cause,chain,chair",
      "chart,chase,cheap,check,chest,chief,child,china,chose,civil,claim",
      "class,clean,clear,click,clock,close,coach,coast,could,count,court",
      "cover,craft,crash,cream,crime,cross,crowd,crown,curve,cycle,daily",
      "dance,dated,dealt,death,debut,delay,depth,doing,doubt,dozen,draft",
      "drama,drawn,dream,dress,drill,drink,drive,drove,dying,eager,early",
      "earth,eight,elite,empty,enemy,enjoy,enter,entry,equal,error,event",
      "every,exact,exist,extra,faith,false,fault,fiber,field,fifth,fifty",
      "fight,final,first,fixed,flash,fleet,floor,fluid,focus,force,forth",
      "forty,forum,found,frame,frank,fraud,fresh,front,fruit,fully,funny",
      "giant,given,glass,globe,going,grace,grade,grand,grant,grass,great",
      "green,gross,group,grown,guard,guess,guest,guide,happy,harry,heart",
      "heavy,hence,henry,horse,hotel,house,human,ideal,image,index,inner",
      "input,union,unity,until,upper,upset,urban,usage,usual,valid,value",
      "video,virus,visit,vital,voice,waste,watch,water,wheel,where,which",
      "while,white,whole,whose,woman,women,world,worry,worse,worst,worth",
      "would,wound,write,wrong,wrote,yield,young,youth,issue,japan,jimmy",
      "joint,jones,judge,known,label,large,laser,later,laugh,layer,learn",
      "lease,least,leave,legal,level,lewis,light,limit,links,lives,local",
      "logic,loose,lower,lucky,lunch,lying,magic,major,maker,march,maria",
      "match,maybe,mayor,meant,media,metal,might,minor,minus,mixed,model",
      "money,month,moral,motor,mount,mouse,mouth,movie,music,needs,never",
      "newly,night,noise,north,noted,novel,nurse,occur,ocean,offer,often",
      "order,other,ought,paint,panel,paper,party,peace,peter,phase,phone",
      "photo,piece,pilot,pitch,place,plain,plane,plant,plate,point,pound",
      "power,press,price,pride,prime,print,prior,prize,proof,proud,prove",
      "queen,quick,quiet,quite,radio,raise,range,rapid,ratio,reach,ready",
      "refer,right,rival,river,robin,roger,roman,rough,round,route,royal",
      "rural,scale,scene,scope,score,sense,serve,seven,shall,shape,share",
      "sharp,sheet,shelf,shell,shift,shirt,shock,shoot,short,shown,sight",
      "since,sixth,sixty,sized,skill,sleep,slide,small,smart,smile,smith",
      "smoke,solid,solve,sorry,sound,south,space,spare,speak,speed,spend",
      "spent,split,spoke,sport,staff,stage,stake,stand,start,state,steam",
      "steel,stick,still,stock,stone,stood,store,storm,story,strip,stuck",
      "study,stuff,style,sugar,suite,super,sweet,table,taken,taste,taxes",
      "teach,teeth,terry,texas,thank,theft,their,theme,there,these,thick",
      "thing,think,third,those,three,threw,throw,tight,times,tired,title",
      "today,topic,total,touch,tough,tower,track,trade,train,treat,trend",
      "trial,tried,tries,truck,truly,trust,truth,twice,under,undue,EIND",
  };
  // Returned by reference: callers share the one vector and must not expect a fresh copy.
  return lines;
}

}  // namespace kalbosh
